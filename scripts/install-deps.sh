#!/usr/bin/env bash
# Installs, from Debian's packages, what one purpose needs; quick when all is there.
# Usage: install-deps.sh [run|screenshot|test]   (default test)
#   run:        building and running the 64-bit program, the reference converter and the
#               demo (scripts/run.sh);
#   screenshot: that, and what scripts/screenshot.sh looks for the window with;
#   test:       everything the test command needs: the native and fuzz builds, the 32-bit
#               release, its packages and their signing, and 32-bit Wine. It then makes
#               32-bit Windows programs runnable (wine/enable-wine32.sh); where that cannot
#               be done it says why, and only the 32-bit test stage fails.
set -euo pipefail
cd "$(dirname "$0")/.."

purpose=${1:-test}
# The posix thread model alone: the toolchain files name its compilers.
run_packages=(
    cmake make googletest g++-mingw-w64-x86-64-posix libz-mingw-w64-dev
    wine64 fonts-wine xvfb imagemagick
)
screenshot_packages=(x11-utils)
test_packages=(
    git g++ clang clang-format zlib1g-dev libexpat1-dev
    g++-mingw-w64-i686-posix wine32:i386 msitools wixl osslsigncode openssl locales
    libproj-dev proj-data proj-bin
)

# The sanitizers' runtime comes in a package named after clang's major version, which each
# Debian release has its own of: the one of the clang installed, else of the clang apt offers.
clang_major() {
    local depends
    if dpkg-query -W -f='${Status}' clang 2>/dev/null | grep -q "install ok installed"; then
        depends=$(dpkg-query -W -f='${Depends}' clang)
    else
        depends=$(apt-cache depends clang 2>/dev/null)
    fi
    grep -o 'clang-[0-9]*' <<<"$depends" | head -n 1 | cut -d- -f2 || true
}
case "$purpose" in
run) packages=("${run_packages[@]}") ;;
screenshot) packages=("${run_packages[@]}" "${screenshot_packages[@]}") ;;
test) packages=("${run_packages[@]}" "${screenshot_packages[@]}" "${test_packages[@]}") ;;
*)
    echo "usage: $0 [run|screenshot|test]" >&2
    exit 2
    ;;
esac

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

if [ "$purpose" = test ]; then
    major=$(clang_major)
    [ -n "$major" ] || { "${sudo[@]}" apt-get update -qq && major=$(clang_major); }
    [ -n "$major" ] || { echo "This Debian offers no clang package." >&2; exit 1; }
    packages+=("libclang-rt-$major-dev")
fi

# wine32 is the i386 half of Wine: the architecture comes first, and with it a new package list.
if [ "$purpose" = test ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    source scripts/step.sh
    # sudo asks for a password, if at all, on the terminal before apt's output goes to the log.
    [ ${#sudo[@]} -eq 0 ] || sudo -v
    apt_install() {
        echo "Installing: ${missing[*]}"
        "${sudo[@]}" apt-get update -qq &&
            DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
    }
    step "Installing ${#missing[@]} packages" apt_install
fi

[ "$purpose" = test ] || exit 0
wine/enable-wine32.sh || true
