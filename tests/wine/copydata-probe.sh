#!/bin/sh
# Runs CopyDataProbe across bitness: a 32-bit window hears a 64-bit sender, a 64-bit window a
# 32-bit sender, and compares what the windows received with what was found under Wine 8.0.
# Usage: copydata-probe.sh WINE-RUN PROBE32 PROBE64 EXPECTED WORK-FOLDER
set -eu
run=$1 probe32=$2 probe64=$3 expected=$4 work=$5
rm -rf "$work" && mkdir -p "$work"
. "$(dirname "$0")/../../wine/harness.sh"

"$run" "$probe32" receive "$(windows_path "$work/h32")" >"$work/received32" 2>&1 &
"$run" "$probe64" receive "$(windows_path "$work/h64")" >"$work/received64" 2>&1 &
# A 32-bit start takes about a minute under CPU emulation, and more on a busy machine.
for _ in $(seq 1 900); do
    [ -s "$work/h32" ] && [ -s "$work/h64" ] && break
    sleep 1
done
[ -s "$work/h32" ] && [ -s "$work/h64" ] || { echo "the receivers did not come up" >&2; exit 1; }
"$run" "$probe64" send "$(tr -d '\r\n' <"$work/h32")"
"$run" "$probe32" send "$(tr -d '\r\n' <"$work/h64")"
# Each receiver prints the last notice, "quit", and ends; an emulated one can take long to end,
# and the run's clean-up takes it down.
for _ in $(seq 1 600); do
    grep -q quit "$work/received32" && grep -q quit "$work/received64" && break
    sleep 1
done
cat "$work/received32" "$work/received64" | tr -d '\r' >"$work/received"
cat "$work/received"
diff -u "$expected" "$work/received"
