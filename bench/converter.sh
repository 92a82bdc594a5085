#!/usr/bin/env bash
# The converter benchmark: usage: bench/converter.sh [ROUNDS [POINTS...]]
# (default: 3 rounds, of 10000, 1000000 and 10000000 points; 10000000 points get one round).
# Makes random Stereo 70 points inside the sample model's area, then converts them reversed
# to ETRS89 as "Convert file" does, in turn: with the 64-bit Velquor.exe under Wine on all
# cores and on one (taskset -c, on the first core of the benchmark's own affinity, so that
# `taskset -c 8-14 bench/converter.sh` turns on core 8 alone and leaves the other cores of the
# machine to their own work), and the 32-bit one, each started from the shell with the
# command line the program gives it and reporting to a window of its own; with the copy floor
# (bench/CopyFloor.cpp: the input read in 1 MiB blocks and the CSV's bytes written, flushed
# and renamed as the converter does, no work on the text); and with PROJ's cct (Debian's
# proj-bin, installed here when missing) on the same points with the same transformation;
# and the 64-bit one on all cores and on one with the same points as a spreadsheet's list
# (a header, ";", decimal commas, a code column) under Romanian settings, whose CSV, in their
# ";" and ",", must read as the plain file's, and on the plain file under those settings.
# Below 10000000 points it also converts random DHDN points of Germany to ETRS89 by the grid
# BETA2007.gsb (Debian's proj-data) and by the Helmert of EPSG:1776, on all cores and on one;
# and, after the sizes, 40 points by the sample model with and without a geoid grid of 150 MB
# (made once by bench/synthetic-geoid.pl).
# BASELINE=COMMIT adds that commit's converter, built here in build/bench-base-<commit>, to the
# turns: the 64-bit one on all cores and on one, and the 32-bit one beside the 32-bit one.
# It prints the core count, the load average and one table: wall time (the start under Wine
# included), points per second, peak memory (the process's VmHWM, from GNU time), the ratios
# to the copy floor, to cct and to the baseline of the same bitness and cores, the largest
# differences between the converter's and cct's results over every point, on the ground and
# in height, in millimetres, as the CSV reads and beyond its rounding (the goal's reading), and
# whether each converter's CSV is byte for byte the 64-bit one's on all cores; then the goals.
# The comparison is bench/converter-difference.awk, the table and the goals
# bench/converter-table.awk, and cct's pipelines bench/*.pipeline.
# NO_32BIT=1 leaves the 32-bit converters out.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
rounds=${1:-3}
shift $(($# > 0 ? 1 : 0))
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10000 1000000 10000000)
x64=$root/build/bench-x86_64
x86=$root/build/bench-i686
work=$x64/converter-bench
prefix=$x64/converter-wineprefix
log=$work/wine.log

source wine/harness.sh

missing=()
command -v cct >/dev/null || missing+=(proj-bin)
[ -f /usr/share/proj/BETA2007.gsb ] || missing+=(proj-data)
[ -x /usr/bin/time ] || missing+=(time)
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}" >&2
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

# A tree whose converter links libraries of its own builds them first, once (build/deps/).
build_deps() { # TREE TRIPLET...
    [ ! -f "$1/scripts/build-deps.sh" ] || run "$1/scripts/build-deps.sh" "${@:2}" >&2
}
build_deps "$root" x86_64-w64-mingw32
run cmake -S "$root" -B "$x64" --toolchain "$root/cmake/toolchain-x86_64-w64-mingw32.cmake" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
run cmake --build "$x64" -j 2 --target Velquor bench_notice_window bench_copy_floor >/dev/null
x86_runs=true
wine32_runs || x86_runs=false
# Under CPU emulation a 32-bit run of 1,000,000 points takes half an hour: NO_32BIT=1 leaves it out.
[ -z "${NO_32BIT:-}" ] || x86_runs=false
# Under CPU emulation a 32-bit run says nothing of speed: only its memory and success count.
emulated=false
[ -f /proc/sys/fs/binfmt_misc/qemu-i386 ] && grep -q '^enabled' /proc/sys/fs/binfmt_misc/qemu-i386 && emulated=true
if $x86_runs; then
    build_deps "$root" i686-w64-mingw32
    run cmake -S "$root" -B "$x86" --toolchain "$root/cmake/toolchain-i686-w64-mingw32.cmake" \
        -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
    run cmake --build "$x86" -j 2 --target Velquor >/dev/null
fi

# The baseline: the commit's tree, as git holds it, built as the two trees above.
base64=
base32=
if [ -n "${BASELINE:-}" ]; then
    commit=$(git -C "$root" rev-parse --short=12 "${BASELINE}^{commit}")
    base=$root/build/bench-base-$commit
    if ! [ -f "$base/src/CMakeLists.txt" ]; then
        rm -rf "$base/src"
        mkdir -p "$base/src"
        git -C "$root" archive "$commit" | tar -x -C "$base/src"
    fi
    build_deps "$base/src" x86_64-w64-mingw32
    run cmake -S "$base/src" -B "$base/x86_64" --toolchain "$base/src/cmake/toolchain-x86_64-w64-mingw32.cmake" \
        -DCMAKE_BUILD_TYPE=Release >/dev/null
    run cmake --build "$base/x86_64" -j 2 --target Velquor >/dev/null
    base64=$base/x86_64/velquor/Velquor.exe
    if $x86_runs; then
        build_deps "$base/src" i686-w64-mingw32
        run cmake -S "$base/src" -B "$base/i686" --toolchain "$base/src/cmake/toolchain-i686-w64-mingw32.cmake" \
            -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
        run cmake --build "$base/i686" -j 2 --target Velquor >/dev/null
        base32=$base/i686/velquor/Velquor.exe
    fi
fi

mkdir -p "$work"
# The model of the sample, under a plain name, and the same transformation for cct; the same
# model whose ETRS89 heights are above a geoid of 150 MB.
cp "$root/sample/_Models/ETRS89 (phi,lambda,h) - Stereo '70 (N,E,H).mtr" "$work/model.mtr"
sed '0,/^coordinates geographic/s//&\ngeoid geoid-150mb.gtx/' "$work/model.mtr" >"$work/geoid.mtr"
pipeline_of() { grep -v '^#' "$root/bench/$1.pipeline" | tr -s ' \n' ' '; }
read -r -a pipeline <<<"$(pipeline_of stereo70-etrs89)"
read -r -a grid_pipeline <<<"$(pipeline_of dhdn-etrs89-grid)"
read -r -a helmert_pipeline <<<"$(pipeline_of dhdn-etrs89-helmert)"
# DHDN to ETRS89 by the grid, which lies beside the model, and by EPSG:1776, as the pipelines do.
cp /usr/share/proj/BETA2007.gsb "$work/BETA2007.gsb"
dhdn_model() {
    printf '%s\n' "model DHDN - ETRS89 ($1)" "first DHDN" "ellipsoid Bessel 1841" "coordinates geographic" \
        "second ETRS89" "ellipsoid GRS80" "coordinates geographic"
    cat
}
dhdn_model BETA2007 >"$work/grid.mtr" <<<"grid BETA2007.gsb"
dhdn_model EPSG:1776 >"$work/helmert.mtr" <<'MODEL'
helmert first-to-second position-vector
tx 598.1
ty 73.7
tz 418.2
rx 0.202
ry 0.045
rz -2.455
ds 6.7
MODEL

wine_session "$prefix" "$log" 640x480x24
listener=
stop() {
    [ -z "$listener" ] || kill "$listener" 2>/dev/null || true
    wine_session_end
}
trap stop EXIT
run quietly wine_start_server
run quietly wine_make_prefix

# FILE of N random points, once: random_points FILE N SEED PRINTF-ARGUMENTS (an awk
# expression of i, the point's number, and rand()).
random_points() {
    local file=$1
    if ! [ -f "$file" ] || [ "$(wc -l <"$file")" -ne "$2" ]; then
        echo "+ making $2 points" >&2
        awk -v n="$2" -v seed="$3" "BEGIN { srand(seed); for (i = 1; i <= n; i++) printf $4 }" >"$file.part"
        mv "$file.part" "$file"
    fi
    echo "$file"
}
# Name and northing, easting, height: Romania's part of the Stereo 70 grid.
points_file() {
    random_points "$work/points-$1.coo" "$1" 70 \
        '"P%d %.3f %.3f %.3f\n", i, 250000 + rand() * 500000, 150000 + rand() * 700000, rand() * 2500'
}
# Name and DHDN latitude, longitude, height: the former West Germany, inside BETA2007.gsb.
dhdn_file() {
    random_points "$work/dhdn-$1.coo" "$1" 1776 \
        '"P%d %.9f %.9f %.3f\n", i, 47.5 + rand() * 7, 6 + rand() * 7.5, rand() * 1000'
}

# The same points as a spreadsheet with Romanian settings exports them: a header, ";" between
# the fields, decimal commas, a code column and CRLF.
sheet_file() {
    local file=${1%.coo}.csv
    if ! [ -f "$file" ] || [ "$file" -ot "$1" ]; then
        awk 'BEGIN { printf "Nume;N;E;H;Cod\r\n" } { gsub(/\./, ","); printf "%s;%s;%s;%s;borna\r\n", $1, $2, $3, $4 }' \
            "$1" >"$file.part"
        mv "$file.part" "$file"
    fi
    echo "$file"
}

# A CSV of Romanian settings without its header, its code column and its dialect, as the
# plain file's CSV would read: comparable with `plain_points`.
sheet_points() { tail -n +2 "$1" | sed 's/;borna\r$/\r/' | tr ',;' '.,'; }
plain_points() { tail -n +2 "$1"; }

now() { date +%s%N; }
# Runs one conversion: convert BITS MODEL T|F INPUT OUTPUT [EXE [COMMAND-PREFIX...]] (T:
# reversed); prints "wall-ms peak-KiB result".
convert() {
    local bits=$1 model=$2 reversed=$3 input=$4 output=$5 tree=$x64 loader exe
    shift 5
    loader=$(wine_loader "$bits")
    [ "$bits" = 64 ] || tree=$x86
    exe=${1:-$tree/velquor/Velquor.exe}
    shift $(($# > 0 ? 1 : 0))
    rm -f "$output" "$work/handle" "$work/result"
    "$WINELOADER" "$x64/bench/bench_notice_window.exe" "$(windows_path "$work/handle")" \
        "$(windows_path "$work/result")" </dev/null >>"$log" 2>&1 &
    listener=$!
    for _ in $(seq 600); do
        [ -f "$work/handle" ] && break
        sleep 0.1
    done
    if ! [ -f "$work/handle" ]; then
        kill "$listener" 2>/dev/null || true
        echo "0 0 no_notice_window"
        return
    fi
    local start end code=0
    start=$(now)
    /usr/bin/time -f %M -o "$work/peak" timeout 3600 "$@" "$loader" "$exe" "/F" \
        "$(windows_path "$model")" 1 "$reversed" "$(windows_path "$input")" "$(windows_path "$output")" F \
        "$(tr -d '\r\n' <"$work/handle")" </dev/null >>"$log" 2>&1 || code=$?
    end=$(now)
    for _ in $(seq 100); do
        kill -0 "$listener" 2>/dev/null || break
        sleep 0.1
    done
    kill "$listener" 2>/dev/null || true
    wait "$listener" 2>/dev/null || true
    listener=
    local result
    result=$(cat "$work/result" 2>/dev/null || echo "no notice")
    [ "$code" -eq 0 ] || result="exit $code, $result"
    echo "$(((end - start) / 1000000)) $(tail -n 1 "$work/peak") ${result// /_}"
}
# cct on a file of points: transform INPUT OUTPUT PIPELINE...; prints "wall-ms peak-KiB result".
transform() {
    local input=$1 output=$2 start end code=0
    shift 2
    start=$(now)
    /usr/bin/time -f %M -o "$work/peak" cct -c 2,3,4 -t 0 -d 12 "$@" "$input" >"$output" || code=$?
    end=$(now)
    echo "$(((end - start) / 1000000)) $(tail -n 1 "$work/peak") $([ "$code" -eq 0 ] && echo done || echo "exit_$code")"
}

# The copy floor: copy INPUT CSV OUTPUT; prints "wall-ms peak-KiB result".
copy() {
    local start end code=0
    rm -f "$3"
    start=$(now)
    /usr/bin/time -f %M -o "$work/peak" "$WINELOADER" "$x64/bench/bench_copy_floor.exe" "$(windows_path "$1")" \
        "$(windows_path "$2")" "$(windows_path "$3")" </dev/null >>"$log" 2>&1 || code=$?
    end=$(now)
    local result=done
    [ "$code" -eq 0 ] && cmp -s "$2" "$3" || result="exit_$code"
    echo "$(((end - start) / 1000000)) $(tail -n 1 "$work/peak") $result"
}

# How many points, and the largest differences in millimetres between the CSV's and cct's.
difference() {
    tail -n +2 "$1" | tr -d '\r' | tr ',' ' ' | paste -d ' ' - "$2" | awk -f "$root/bench/converter-difference.awk"
}

# Romanian settings, whose list separator is ";" and decimal sign ",", as a run's Unix
# locale gives them to Wine; the locale is built here, the machine need not have it.
locales=$work/locales
[ -d "$locales/ro_RO.UTF-8" ] || { mkdir -p "$locales" && localedef -i ro_RO -f UTF-8 "$locales/ro_RO.UTF-8"; }
romanian=(env LOCPATH="$locales" LC_ALL=ro_RO.UTF-8)
# The one-core turns' core: the first this script may run on, never one it was kept off.
one_core=(taskset -c "$(sed -n 's/^Cpus_allowed_list:[[:space:]]*\([0-9]*\).*/\1/p' /proc/self/status)")

programs=(copy x64 x64-1 sheet sheet-1 ro)
$x86_runs && programs+=(x86)
[ -z "$base64" ] || programs+=(base base-1)
[ -z "$base32" ] || programs+=(base32)
programs+=(cct grid grid-1 helmert helmert-1)
cores=$(nproc)
echo "cores: $cores"
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
figures=$work/figures
: >"$figures"
sample=("$work/model.mtr" T)
# One run of a program of the table on the points of $input (Stereo 70), $sheet (the same as a
# spreadsheet's list) or $dhdn (DHDN): measure PROGRAM POINTS; records and shows its figures.
measure() {
    local program=$1 n=$2
    case $program in
    copy) set -- $(copy "$input" "$work/floor-$n.csv" "$work/out-copy.csv") ;;
    x64) set -- $(convert 64 "${sample[@]}" "$input" "$work/out-x64.csv") ;;
    x64-1) set -- $(convert 64 "${sample[@]}" "$input" "$work/out-x64-1.csv" "" "${one_core[@]}") ;;
    sheet) set -- $(convert 64 "${sample[@]}" "$sheet" "$work/out-sheet.csv" "" "${romanian[@]}") ;;
    sheet-1) set -- $(convert 64 "${sample[@]}" "$sheet" "$work/out-sheet-1.csv" "" "${romanian[@]}" "${one_core[@]}") ;;
    ro) set -- $(convert 64 "${sample[@]}" "$input" "$work/out-ro.csv" "" "${romanian[@]}") ;;
    x86) set -- $(convert 32 "${sample[@]}" "$input" "$work/out-x86.csv") ;;
    base) set -- $(convert 64 "${sample[@]}" "$input" "$work/out-base.csv" "$base64") ;;
    base-1) set -- $(convert 64 "${sample[@]}" "$input" "$work/out-base-1.csv" "$base64" "${one_core[@]}") ;;
    base32) set -- $(convert 32 "${sample[@]}" "$input" "$work/out-base32.csv" "$base32") ;;
    cct) set -- $(transform "$input" "$work/out-cct.txt" "${pipeline[@]}") ;;
    grid) set -- $(convert 64 "$work/grid.mtr" F "$dhdn" "$work/out-grid.csv") ;;
    grid-1) set -- $(convert 64 "$work/grid.mtr" F "$dhdn" "$work/out-grid-1.csv" "" "${one_core[@]}") ;;
    helmert) set -- $(convert 64 "$work/helmert.mtr" F "$dhdn" "$work/out-helmert.csv") ;;
    helmert-1) set -- $(convert 64 "$work/helmert.mtr" F "$dhdn" "$work/out-helmert-1.csv" "" "${one_core[@]}") ;;
    geoid) set -- $(convert 64 "$work/geoid.mtr" T "$input" "$work/out-geoid.csv") ;;
    esac
    echo "run $n $program $1 $2 $3" >>"$figures"
    echo "  $n points, $program: $1 ms, $2 KiB, $3" >&2
}
# Under CPU emulation a 32-bit converter runs once a size: only its memory and result count.
skipped() { [[ $1 == x86 || $1 == base32 ]] && $emulated && [ "$2" -gt 0 ]; }
for n in "${sizes[@]}"; do
    input=$(points_file "$n")
    sheet=$(sheet_file "$input")
    dhdn=
    [ "$n" -ge 10000000 ] || dhdn=$(dhdn_file "$n")
    # One conversion unmeasured: the CSV the copy floor writes, and the input in the file cache.
    set -- $(convert 64 "${sample[@]}" "$input" "$work/floor-$n.csv")
    [ "$3" != "${3#done}" ] || { echo "the first conversion of $n points failed: $3" >&2; exit 1; }
    turns=$rounds
    [ "$n" -lt 10000000 ] || turns=1
    for ((round = 0; round < turns; round++)); do
        # The order turns with each round.
        for ((k = 0; k < ${#programs[@]}; k++)); do
            program=${programs[$(((k + round) % ${#programs[@]}))]}
            skipped "$program" "$round" && continue
            # The models by a grid and by EPSG:1776 are measured against each other, not at the largest size.
            [[ $program == grid* || $program == helmert* ]] && [ "$n" -ge 10000000 ] && continue
            measure "$program" "$n"
        done
    done
    for program in "${programs[@]}"; do
        [ "$program" != cct ] && [ "$program" != copy ] || continue
        # A run that failed left no CSV to compare: its result says so in the table.
        [ -f "$work/out-$program.csv" ] || continue
        case $program in
        sheet* | ro)
            same=same
            cmp -s <(sheet_points "$work/out-$program.csv") <(plain_points "$work/out-x64.csv") || same=differs
            echo "same $n $program $same" >>"$figures"
            continue
            ;;
        grid* | helmert*)
            # Each against cct with its own pipeline, once, unmeasured; its CSV is no sample's.
            [ "$n" -lt 10000000 ] || continue
            reference=$work/out-cct-${program%-1}.txt
            if ! [ -f "$reference" ]; then
                if [[ $program == grid* ]]; then
                    transform "$dhdn" "$reference" "${grid_pipeline[@]}" >/dev/null
                else
                    transform "$dhdn" "$reference" "${helmert_pipeline[@]}" >/dev/null
                fi
            fi
            echo "diff $n $program $(difference "$work/out-$program.csv" "$reference") -" >>"$figures"
            continue
            ;;
        esac
        same=same
        cmp -s "$work/out-$program.csv" "$work/out-x64.csv" || same=differs
        echo "diff $n $program $(difference "$work/out-$program.csv" "$work/out-cct.txt") $same" >>"$figures"
    done
    rm -f "$work/out-cct-"*
done

# 40 points by the sample model, with and without a geoid of 150 MB, each once unmeasured first.
geoid_points=40
[ -f "$work/geoid-150mb.gtx" ] || run perl "$root/bench/synthetic-geoid.pl" "$work/geoid-150mb.gtx"
input=$(points_file "$geoid_points")
for program in x64 geoid; do
    measure "$program" "$geoid_points" 2>/dev/null
done
sed -i "/^run $geoid_points /d" "$figures"
for ((round = 0; round < rounds; round++)); do
    order=(x64 geoid)
    [ $((round % 2)) -eq 0 ] || order=(geoid x64)
    for program in "${order[@]}"; do
        measure "$program" "$geoid_points"
    done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

echo
awk -v programs="${programs[*]} geoid" -v sizes="${sizes[*]} $geoid_points" -v emulated="$emulated" \
    -v x86_runs="$x86_runs" -v cores="$cores" -f bench/converter-table.awk "$figures"
