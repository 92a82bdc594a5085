#!/usr/bin/env bash
# Installs what building and testing need, from Debian's packages; quick when all is there.
# Then makes 32-bit Windows programs runnable (scripts/enable-wine32.sh); where that cannot be
# done it says why, and only the 32-bit test stage fails.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    cmake make g++ googletest clang clang-format libclang-rt-14-dev zlib1g-dev libexpat1-dev libz-mingw-w64-dev
    g++-mingw-w64-x86-64 g++-mingw-w64-i686 binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
    wine64 wine32:i386 fonts-wine xvfb x11-utils imagemagick locales
    msitools wixl
)

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

# wine32 is the i386 half of Wine: the architecture comes first, and with it a new package list.
if ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

scripts/enable-wine32.sh || true
