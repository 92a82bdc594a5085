#!/usr/bin/env bash
# Makes 32-bit Windows programs runnable under Wine; quick when they already are.
# Usage: enable-wine32.sh [--check]. With --check it changes nothing.
# Where the kernel runs 32-bit code itself, wine32 is all it takes. Where it cannot (these
# machines: "Exec format error"), the i386 emulator of qemu-user is registered with the
# kernel's binfmt_misc, which then runs every 32-bit program through it, slowly.
# When 32-bit programs cannot run, one line on stderr says why and what to do, and the exit
# code is 1.
set -uo pipefail
. "$(dirname "$0")/harness.sh"

loader=$(wine_loader 32)
binfmt=/proc/sys/fs/binfmt_misc
# The standard registration for i386 ELF programs; F opens the emulator now, so that it is
# found from any mount namespace later.
registration=':qemu-i386:M::\x7fELF\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00:\xff\xff\xff\xff\xff\xfe\xfe\x00\xff\xff\xff\xff\xff\xff\xff\xff\xfe\xff\xff\xff:/usr/bin/qemu-i386:F'

fail() {
    echo "32-bit Windows programs cannot run here: $1" >&2
    exit 1
}

[ -e "$loader" ] || fail "Wine's 32-bit loader $loader is missing: install wine32:i386 (scripts/install-deps.sh)."
wine32_runs && exit 0
[ "${1:-}" = --check ] && fail "this kernel does not run 32-bit code and no i386 emulator is registered: run scripts/install-deps.sh as root (it installs qemu-user and registers it with binfmt_misc)."
[ "$(id -u)" -eq 0 ] || fail "registering the i386 emulator with binfmt_misc needs root: run scripts/install-deps.sh as root."

if ! dpkg-query -W -f='${Status}' qemu-user 2>/dev/null | grep -q "install ok installed"; then
    echo "Installing: qemu-user (this kernel does not run 32-bit code)"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends qemu-user ||
        fail "qemu-user could not be installed."
fi
[ -e "$binfmt/register" ] || mount -t binfmt_misc binfmt_misc "$binfmt" 2>/dev/null ||
    fail "binfmt_misc cannot be mounted at $binfmt (a container without it?): 32-bit programs need a kernel that runs them or binfmt_misc for qemu-i386."
if [ -e "$binfmt/qemu-i386" ]; then
    echo 1 >"$binfmt/qemu-i386"
else
    printf '%b' "$registration" >"$binfmt/register" || fail "the kernel refused the qemu-i386 registration in $binfmt."
fi
wine32_runs || fail "$loader does not start even under qemu-i386."
echo "32-bit programs run here under qemu-i386 emulation."
