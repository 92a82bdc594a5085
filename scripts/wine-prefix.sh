#!/bin/sh
# Makes a 64-bit Wine prefix ready for the program: usage: wine-prefix.sh PREFIX [--64-bit-only].
# --64-bit-only (the demo's prefix): no 32-bit half, even where 32-bit programs run, since
# 32-bit processes set it up and under CPU emulation they take minutes; such a prefix is kept.
# Run with the loader directly, Wine does not find the fonts that fonts-wine installs,
# and the window font "MS Sans Serif" and the frame's Marlett glyphs would be missing:
# the prefix gets its own copies.
set -eu
export WINEPREFIX="$1" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINELOADER=/usr/lib/wine/wine64
only64=${2:-}
mkdir -p "$WINEPREFIX"
# Written last: a persistent server saves system.reg only some time after the prefix is made.
ready="$WINEPREFIX/.prefix-ready"
# A prefix made while 32-bit programs could not run has no 32-bit system folder, and every
# 32-bit program fails in it: where they run now, it is made anew.
if [ "$only64" != --64-bit-only ] && { [ -f "$ready" ] || [ -f "$WINEPREFIX/system.reg" ]; } &&
    ! [ -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ] &&
    "$(dirname "$0")/enable-wine32.sh" --check 2>/dev/null; then
    "$(dirname "$WINELOADER")/wineserver" -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
fi
# Wine starts its 32-bit loader from beside its own libraries, whatever WINELOADER says: hidden
# in a mount namespace of the prefix's making alone, it gives a prefix without the 32-bit half.
# That takes root; elsewhere the prefix gets the half, once.
loader32=/usr/lib/wine/wine
make_prefix() {
    if [ "$only64" = --64-bit-only ] && [ -e "$loader32" ] && [ "$(id -u)" -eq 0 ] && unshare -m true 2>/dev/null; then
        unshare -m sh -c 'mount --bind /dev/null "$1" && "$WINELOADER" wineboot -i && "$2" -w' sh \
            "$loader32" "$(dirname "$WINELOADER")/wineserver"
    else
        "$WINELOADER" wineboot -i
    fi
}
[ -f "$ready" ] || [ -f "$WINEPREFIX/system.reg" ] || make_prefix
cp -n /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
# A crash must not put up a dialog that could be taken for the program's own.
"$WINELOADER" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null
touch "$ready"
