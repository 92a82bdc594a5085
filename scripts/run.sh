#!/usr/bin/env bash
# Builds the program and the reference converter, lays them out with the sample data in a
# Wine prefix, registers the converter there and starts the program under Wine on this
# display. With no display it runs the main job once on a virtual screen instead: "Convert
# file" on the sample points, then it prints the CSV and a picture taken at the done notice.
# Each step prints one line with its time; their output goes to build/run.log.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/step.sh

scripts/install-deps.sh run

source wine/harness.sh
if [ -n "${DISPLAY:-}" ]; then
    wine_env "${WINEPREFIX:-$HOME/.wine-vodava}"
else
    wine_session "$PWD/build/x86_64/wineprefix-demo" "$PWD/build/x86_64/demo/wine.log"
    headless=1
fi
wine=$WINELOADER
mkdir -p build/x86_64
# The prefix is made while the programs build.
wine_make_prefix --64-bit-only </dev/null >>build/x86_64/wine-prefix.log 2>&1 &
prefix=$!
# PROJ and its libraries for the 64-bit build, built once into build/deps/.
scripts/build-deps.sh x86_64-w64-mingw32
build() {
    cmake --preset x86_64 &&
        cmake --build --preset x86_64 -j "$(nproc)" --target VodAva_Velquor Velquor demo_driver
}
step "Building the program and the converter" build
step "Making the Wine prefix (log: build/x86_64/wine-prefix.log)" wait $prefix

# The program starts two folders below the sample data, where its defaults look for it.
stage="$WINEPREFIX/drive_c/Velquor"
lay_out() {
    cmake --install build/x86_64 --prefix "$stage" &&
        "$wine" cmd /c 'C:\Velquor\register-converter.cmd'
}
step "Laying them out in C:\\Velquor and registering the converter" lay_out

if [ -z "${headless:-}" ]; then
    echo "Starting the program on $DISPLAY"
    cd "$stage/bin/x64"
    exec "$wine" VodAva_Velquor.exe
fi

# A virtual desktop gives the windows Wine's frame, as on a user's screen; it comes up
# with the next program once the running desktop has ended.
rm -f "$stage/ready" "$stage/taken" "$stage/_Points/TestFile.csv"
shot="$PWD/build/x86_64/demo/convert-done.png"
mkdir -p "$(dirname "$shot")"
log="$PWD/build/x86_64/demo/driver.log"
demo() {
    "$wine" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f &&
        "$wine" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x1024 /f &&
        wine_end_server || return
    "$wine" build/x86_64/driver/demo_driver.exe 'C:\Velquor\bin\x64\VodAva_Velquor.exe' \
        'C:\Velquor\ready' 'C:\Velquor\taken' >"$log" 2>&1 &
    local driver=$! status=0
    for _ in $(seq 1 600); do
        [ -e "$stage/ready" ] || ! kill -0 $driver 2>/dev/null && break
        sleep 0.2
    done
    if [ -e "$stage/ready" ]; then
        sleep 1 # let the box paint
        import -window root "$shot"
    fi
    touch "$stage/taken"
    wait $driver || status=$?
    tr -d '\r' <"$log"
    return $status
}
step "Starting the demo: \"Convert file\" on the sample points" demo
tr -d '\r' <"$log"
echo
echo "== $stage/_Points/TestFile.csv =="
tr -d '\r' <"$stage/_Points/TestFile.csv"
echo
echo "Screenshot at the done notice: $shot"
