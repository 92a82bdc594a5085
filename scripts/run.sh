#!/usr/bin/env bash
# Builds the 64-bit program and starts it under Wine on this display.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset x86_64 >/dev/null
cmake --build --preset x86_64 -j "$(nproc)" --target VodAva_Velquor

if [ -z "${DISPLAY:-}" ]; then
    echo "No display: set DISPLAY, or start one with 'Xvfb :1 & export DISPLAY=:1'." >&2
    exit 1
fi
prefix="${WINEPREFIX:-$HOME/.wine-vodava}"
scripts/wine-prefix.sh "$prefix"
WINEPREFIX="$prefix" WINEDEBUG=-all exec /usr/lib/wine/wine64 build/x86_64/ui/VodAva_Velquor.exe
