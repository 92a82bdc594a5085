#!/usr/bin/env bash
# Installs what building and testing need, from Debian's packages; quick when all is there.
set -euo pipefail

packages=(
    cmake make g++ googletest clang libclang-rt-14-dev zlib1g-dev libexpat1-dev libz-mingw-w64-dev
    g++-mingw-w64-x86-64 g++-mingw-w64-i686 binutils-mingw-w64-x86-64 binutils-mingw-w64-i686
    wine64 fonts-wine xvfb x11-utils imagemagick
    msitools wixl
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -qq
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
