#!/bin/sh
# Makes a 64-bit Wine prefix ready for the program: usage: wine-prefix.sh PREFIX.
# Run with the loader directly, Wine does not find the fonts that fonts-wine installs,
# and the window font "MS Sans Serif" and the frame's Marlett glyphs would be missing:
# the prefix gets its own copies.
set -eu
export WINEPREFIX="$1" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
export WINELOADER=/usr/lib/wine/wine64
mkdir -p "$WINEPREFIX"
# Written last: a persistent server saves system.reg only some time after the prefix is made.
ready="$WINEPREFIX/.prefix-ready"
# A prefix made while 32-bit programs could not run has no 32-bit system folder, and every
# 32-bit program fails in it: where they run now, it is made anew.
if { [ -f "$ready" ] || [ -f "$WINEPREFIX/system.reg" ]; } &&
    ! [ -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ] &&
    "$(dirname "$0")/enable-wine32.sh" --check 2>/dev/null; then
    "$(dirname "$WINELOADER")/wineserver" -k 2>/dev/null || true
    rm -rf "$WINEPREFIX"
    mkdir -p "$WINEPREFIX"
fi
[ -f "$ready" ] || [ -f "$WINEPREFIX/system.reg" ] || "$WINELOADER" wineboot -i
cp -n /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
# A crash must not put up a dialog that could be taken for the program's own.
"$WINELOADER" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null
touch "$ready"
