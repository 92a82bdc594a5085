#!/usr/bin/env bash
# Makes 32-bit Windows programs runnable under Wine; quick when they already are.
# Usage: enable-wine32.sh [--check]. With --check it changes nothing.
# Where the kernel runs 32-bit code itself, wine32 is all it takes. Where it cannot (these
# machines: "Exec format error"), qemu's i386 emulator is registered with the kernel's
# binfmt_misc, which then runs every 32-bit program through it, slowly.
# When 32-bit programs cannot run, one line on stderr says why and what to do, and the exit
# code is 1.
set -uo pipefail
. "$(dirname "$0")/harness.sh"

loader=$(wine_loader 32)
binfmt=/proc/sys/fs/binfmt_misc
# The registration is the kernel's, for every root on the machine, and F opens the emulator
# now: a dynamically linked one would look for its libraries in whichever root a 32-bit
# program starts in (another release's chroot has other ones). The emulator is a static one:
# Debian 12's qemu-user-static, or Debian 13's qemu-user, which took its place.
emulator_package() {
    if apt-cache show qemu-user 2>/dev/null | grep -q '^Replaces:.*qemu-user-static'; then
        echo qemu-user
    else
        echo qemu-user-static
    fi
}
emulator() {
    if [ -e /usr/bin/qemu-i386-static ]; then echo /usr/bin/qemu-i386-static; else echo /usr/bin/qemu-i386; fi
}
# The standard registration for i386 ELF programs.
magic='\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00'
mask='\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff'

fail() {
    echo "32-bit Windows programs cannot run here: $1" >&2
    exit 1
}

[ -e "$loader" ] || fail "Wine's 32-bit loader $loader is missing: install wine32:i386 (scripts/install-deps.sh)."
wine32_runs && exit 0
[ "${1:-}" = --check ] && fail "this kernel does not run 32-bit code and no i386 emulator is registered: run scripts/install-deps.sh as root (it installs qemu-user and registers it with binfmt_misc)."
[ "$(id -u)" -eq 0 ] || fail "registering the i386 emulator with binfmt_misc needs root: run scripts/install-deps.sh as root."

package=$(emulator_package)
if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    echo "Installing: $package (this kernel does not run 32-bit code)"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "$package" ||
        fail "$package could not be installed."
fi
[ -e "$binfmt/register" ] || mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null ||
    fail "binfmt_misc cannot be mounted at $binfmt (a container without it?): 32-bit programs need a kernel that runs them or binfmt_misc for qemu-i386."
if [ -e "$binfmt/qemu-i386" ]; then
    echo 1 >"$binfmt/qemu-i386"
    wine32_runs && { echo "32-bit programs run here under qemu-i386 emulation."; exit 0; }
    # Registered by another root, with an emulator that does not start in this one.
    echo "Replacing the qemu-i386 registration ($(sed -n 's/^interpreter //p' "$binfmt/qemu-i386")) with $(emulator)."
    echo -1 >"$binfmt/qemu-i386"
fi
printf '%b' ":qemu-i386:M::$magic:$mask:$(emulator):F" >"$binfmt/register" ||
    fail "the kernel refused the qemu-i386 registration in $binfmt."
wine32_runs || fail "$loader does not start even under qemu-i386 ($(emulator))."
echo "32-bit programs run here under qemu-i386 emulation."
