#!/usr/bin/env bash
# Renders the running window with Wine's frame on a virtual screen into a PNG.
# Usage: scripts/screenshot.sh [out.png]   (default docs/screenshot.png)
set -euo pipefail
cd "$(dirname "$0")/.."
out=$(realpath -m "${1:-docs/screenshot.png}")

scripts/install-deps.sh screenshot
cmake --preset x86_64 >/dev/null
cmake --build --preset x86_64 -j "$(nproc)" --target VodAva_Velquor

source wine/harness.sh
wine_session "$PWD/build/x86_64/wineprefix-shot" "$PWD/build/x86_64/wineprefix-shot.log"
quietly wine_make_prefix --64-bit-only

# The program starts in a folder two levels below the sample layout, as a user's would.
mkdir -p "$WINEPREFIX/drive_c/Velquor/bin/x64"
cp build/x86_64/ui/VodAva_Velquor.exe "$WINEPREFIX/drive_c/Velquor/bin/x64/"
(cd "$WINEPREFIX/drive_c/Velquor/bin/x64" &&
    "$WINELOADER" explorer /desktop=shot,1280x1024 VodAva_Velquor.exe >/dev/null 2>&1 &)

for _ in $(seq 1 50); do
    xwininfo -root -tree 2>/dev/null | grep -q 'Test external use for Velquor' && break
    sleep 0.2
done
sleep 2  # let the window paint
mkdir -p "$(dirname "$out")"
# The window opens centred on the 1280 x 1024 screen: cut it out with its frame.
import -window root -crop 880x460+200+282 +repage "$out"
echo "$out"
