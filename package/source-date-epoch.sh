#!/bin/sh
# Prints the time that the release's packages carry for every file and for themselves, in
# seconds since 1970: SOURCE_DATE_EPOCH when set, else the time of the source's last commit,
# so that two builds of one commit give the same bytes whenever and wherever they run. A
# source without its git history (or without git) gets 1980-01-01, the earliest a ZIP holds.
# Usage: source-date-epoch.sh SOURCE_FOLDER
set -eu
if [ -n "${SOURCE_DATE_EPOCH:-}" ]; then
    case "$SOURCE_DATE_EPOCH" in
    *[!0-9]*)
        echo "SOURCE_DATE_EPOCH is not a number of seconds: $SOURCE_DATE_EPOCH" >&2
        exit 1
        ;;
    esac
    echo "$SOURCE_DATE_EPOCH"
    exit 0
fi
# The clone may belong to another user than the one who builds (sudo).
if epoch=$(git -c safe.directory='*' -C "$1" log -1 --format=%ct 2>/dev/null) && [ -n "$epoch" ]; then
    echo "$epoch"
    exit 0
fi
echo "No git history in $1 to date the release by: its files carry 1980-01-01 (SOURCE_DATE_EPOCH sets a time)." >&2
echo 315532800
