#!/bin/sh
# The disks of the fault tests, mapped as Wine drives of the build's prefix:
#   S: a 256 KiB tmpfs that a larger output fills up;
#   R: a tmpfs mounted read-only, holding an older output of each kind (TestFile.csv, GEdraw_Test.kmz).
# usage: fault-disks.sh mount|unmount FOLDER PREFIX. Mounting needs root: where it is refused,
# FOLDER/refused says why and the tests that need the disks fail with that text.
set -u
. "$(dirname "$0")/../../wine/harness.sh"
folder=$2
wine_env "$3"
small=$folder/small
readonly=$folder/readonly
refused=$folder/refused

unmount() {
    for disk in "$small" "$readonly"; do
        if mountpoint -q "$disk"; then umount -l "$disk"; fi
    done
    wine_drive S
    wine_drive R
}

case "$1" in
mount)
    unmount
    mkdir -p "$small" "$readonly"
    rm -f "$refused"
    if ! why=$(mount -t tmpfs -o size=256k,mode=1777 vodava-small "$small" 2>&1 &&
        mount -t tmpfs -o size=64k,mode=1777 vodava-readonly "$readonly" 2>&1 &&
        printf 'older result\r\n' >"$readonly/TestFile.csv" &&
        printf 'older drawing\r\n' >"$readonly/GEdraw_Test.kmz" &&
        mount -o remount,ro "$readonly" 2>&1); then
        echo "the tmpfs disks could not be mounted: $why" >"$refused"
        cat "$refused" >&2
        unmount
        exit 0
    fi
    wine_drive S "$small"
    wine_drive R "$readonly"
    ;;
unmount)
    unmount
    ;;
esac
exit 0
