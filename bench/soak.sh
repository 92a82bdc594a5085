#!/usr/bin/env bash
# The soak: usage: bench/soak.sh [program|peer] (by default both). Builds the program, the reference converter, the soak's peer
# and its driver (64-bit Release, build/bench-x86_64), then runs under 64-bit Wine, in a prefix and
# on an Xvfb screen of its own: the driver against one start of the program, then the same
# notice cycles against the peer. Wine's Managed=N for each program spares every closing box the
# wait for a window manager that never answers. It ends every process it started.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
tree=$root/build/bench-x86_64
work=$tree/soak

source wine/harness.sh

run cmake -S "$root" -B "$tree" --toolchain "$root/cmake/toolchain-x86_64-w64-mingw32.cmake" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
run cmake --build "$tree" -j 2 --target VodAva_Velquor Velquor bench_soak_peer soak_driver >/dev/null

# The program runs two folders below the sample data, so that its defaults name it.
rm -rf "$work"
mkdir -p "$work/bin/x64"
cp -r "$root/sample/_Models" "$root/sample/_Points" "$work/"

wine_session "$tree/soak-wineprefix" "$tree/soak-wine.log"
run quietly wine_start_server
run quietly wine_make_prefix
run quietly wine_managed N VodAva_Velquor.exe Velquor.exe bench_soak_peer.exe

echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
status=0
if [ "${1:-program}" = program ]; then
    run "$WINELOADER" "$tree/bench/soak_driver.exe" program "$(windows_path "$tree/ui/VodAva_Velquor.exe")" \
        "$(windows_path "$work")" "$(windows_path "$tree/velquor")" || status=$?
    echo
fi
if [ "${1:-peer}" = peer ]; then
    run "$WINELOADER" "$tree/bench/soak_driver.exe" peer "$(windows_path "$tree/bench/bench_soak_peer.exe")" \
        "$(windows_path "$work")" || status=$?
fi
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
exit "$status"
