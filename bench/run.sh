#!/usr/bin/env bash
# Runs the benchmarks: usage: bench/run.sh [ROUNDS [NOTICES]] (default 5 rounds of 20000).
# Builds the program, the true floor, the dialog peer and the bare window in trees of their own
# (64-bit Release, 32-bit MinSizeRel), then runs the driver under 64-bit Wine, in a prefix and
# on an Xvfb screen of its own, and ends every process it started.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
rounds=${1:-5}
notices=${2:-20000}
x64=$root/build/bench-x86_64
x86=$root/build/bench-i686
prefix=$x64/bench-wineprefix
log=$x64/bench-wine.log

source wine/harness.sh

run cmake -S "$root" -B "$x64" --toolchain "$root/cmake/toolchain-x86_64-w64-mingw32.cmake" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
run cmake -S "$root" -B "$x86" --toolchain "$root/cmake/toolchain-i686-w64-mingw32.cmake" \
    -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
targets=(VodAva_Velquor bench_true_floor bench_dialog_peer bench_floor)
run cmake --build "$x64" -j 2 --target "${targets[@]}" bench_driver >/dev/null
run cmake --build "$x86" -j 2 --target "${targets[@]}" >/dev/null

# A persistent server, so that no start of a measured program pays for the server's own.
wine_session "$prefix" "$log"
run quietly wine_start_server
run quietly wine_make_prefix

# The load on the machine is part of the result: figures taken on a busy machine drift.
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
run "$WINELOADER" "$x64/bench/bench_driver.exe" "$(windows_path "$x64")" "$(windows_path "$x86")" \
    "$rounds" "$notices"
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
