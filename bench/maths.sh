#!/usr/bin/env bash
# The maths floor: usage: bench/maths.sh
# Times the maths functions that PROJ's steps call at every point of the sample's conversion
# (bench/MathsFloor.cpp) with three libraries, each pinned to the first core of the script's
# own affinity: glibc's (built natively), musl's as the converter links them, and MinGW-w64's
# own (each built for 64-bit Windows and run under Wine). Prints one table of nanoseconds a
# call.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
x64=$root/build/bench-x86_64
native=$root/build/bench-native

source wine/harness.sh

[ ! -f scripts/build-deps.sh ] || run scripts/build-deps.sh x86_64-w64-mingw32 >&2
run cmake -S "$root" -B "$x64" --toolchain "$root/cmake/toolchain-x86_64-w64-mingw32.cmake" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
run cmake --build "$x64" -j 2 --target bench_maths bench_maths_mingw >/dev/null
mkdir -p "$native"
run g++ -std=c++20 -O2 bench/MathsFloor.cpp -o "$native/bench_maths"

wine_session "$x64/maths-wineprefix" "$x64/maths-wine.log"
# No 32-bit half: nothing 32-bit runs here, and under CPU emulation it takes minutes to make.
run quietly wine_make_prefix --64-bit-only
run quietly wine_start_server
one_core=(taskset -c "$(sed -n 's/^Cpus_allowed_list:[[:space:]]*\([0-9]*\).*/\1/p' /proc/self/status)")
"${one_core[@]}" "$native/bench_maths" >"$native/maths-glibc.txt"
"${one_core[@]}" "$WINELOADER" "$x64/bench/bench_maths.exe" </dev/null | tr -d '\r' >"$native/maths-musl.txt"
"${one_core[@]}" "$WINELOADER" "$x64/bench/bench_maths_mingw.exe" </dev/null | tr -d '\r' >"$native/maths-mingw.txt"

printf '| %-8s | %12s | %12s | %12s |\n' function "glibc, ns" "musl, ns" "MinGW-w64, ns"
printf '|----------|--------------|--------------|---------------|\n'
paste -d ' ' "$native/maths-glibc.txt" "$native/maths-musl.txt" "$native/maths-mingw.txt" |
    awk '{ printf "| %-8s | %12s | %12s | %13s |\n", $1, $2, $5, $8 }'
