#!/usr/bin/env bash
# The converter benchmark: usage: bench/converter.sh [ROUNDS [POINTS...]]
# (default: 3 rounds, of 10000, 1000000 and 10000000 points; 10000000 points get one round).
# Makes random Stereo 70 points inside the sample model's area, then converts them reversed
# to ETRS89 as "Convert file" does: with the 64-bit and the 32-bit Velquor.exe under Wine,
# each started from the shell with the command line the program gives it and reporting to a
# window of its own, and with PROJ's cct (Debian's proj-bin, installed here when missing) on
# the same points with the same transformation, the three in turn. It prints the load average
# and one table: wall time (the start under Wine included), points per second, peak memory
# (the process's VmHWM, from GNU time), the ratio to cct, and the largest differences between
# the converter's and cct's results over every point, on the ground and in height, in
# millimetres, as the CSV reads and beyond its rounding (the goal's reading); then the goals.
# NO_32BIT=1 leaves the 32-bit converter out.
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
[ -x /usr/bin/time ] || missing+=(time)
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}" >&2
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >&2
fi

run cmake -S "$root" -B "$x64" --toolchain "$root/cmake/toolchain-x86_64-w64-mingw32.cmake" \
    -DCMAKE_BUILD_TYPE=Release >/dev/null
run cmake --build "$x64" -j 2 --target Velquor bench_notice_window >/dev/null
x86_runs=true
wine32_runs || x86_runs=false
# Under CPU emulation a 32-bit run of 1,000,000 points takes half an hour: NO_32BIT=1 leaves it out.
[ -z "${NO_32BIT:-}" ] || x86_runs=false
# Under CPU emulation a 32-bit run says nothing of speed: only its memory and success count.
emulated=false
[ -f /proc/sys/fs/binfmt_misc/qemu-i386 ] && grep -q '^enabled' /proc/sys/fs/binfmt_misc/qemu-i386 && emulated=true
if $x86_runs; then
    run cmake -S "$root" -B "$x86" --toolchain "$root/cmake/toolchain-i686-w64-mingw32.cmake" \
        -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
    run cmake --build "$x86" -j 2 --target Velquor >/dev/null
fi

mkdir -p "$work"
# The model of the sample, under a plain name; EPSG:15994 and Stereo 70, as cct gets them.
cp "$root/sample/_Models/ETRS89 (phi,lambda,h) - Stereo '70 (N,E,H).mtr" "$work/model.mtr"
pipeline=(+proj=pipeline
    +step +proj=axisswap +order=2,1
    +step +inv +proj=sterea +lat_0=46 +lon_0=25 +k=0.99975 +x_0=500000 +y_0=500000 +ellps=krass
    +step +proj=cart +ellps=krass
    +step +proj=helmert +x=2.3287 +y=-147.0425 +z=-92.0802
    +rx=0.3092483 +ry=-0.32482185 +rz=-0.49729934 +s=5.68906266 +convention=coordinate_frame
    +step +inv +proj=cart +ellps=GRS80
    +step +proj=unitconvert +xy_in=rad +xy_out=deg
    +step +proj=axisswap +order=2,1)

wine_session "$prefix" "$log" 640x480x24
listener=
stop() {
    [ -z "$listener" ] || kill "$listener" 2>/dev/null || true
    wine_session_end
}
trap stop EXIT
run quietly wine_start_server
run quietly wine_make_prefix

# N random points, name and northing, easting, height: Romania's part of the Stereo 70 grid.
points_file() {
    local file=$work/points-$1.coo
    if ! [ -f "$file" ] || [ "$(wc -l <"$file")" -ne "$1" ]; then
        echo "+ making $1 points" >&2
        awk -v n="$1" 'BEGIN { srand(70); for (i = 1; i <= n; i++)
            printf "P%d %.3f %.3f %.3f\n", i, 250000 + rand() * 500000, 150000 + rand() * 700000, rand() * 2500 }' \
            >"$file.part"
        mv "$file.part" "$file"
    fi
    echo "$file"
}

now() { date +%s%N; }
# Runs one conversion; prints "wall-seconds peak-KiB result".
convert() {
    local bits=$1 input=$2 output=$3 tree=$x64 loader
    loader=$(wine_loader "$bits")
    [ "$bits" = 64 ] || tree=$x86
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
    /usr/bin/time -f %M -o "$work/peak" timeout 3600 "$loader" "$tree/velquor/Velquor.exe" "/F" \
        "$(windows_path "$work/model.mtr")" 1 T "$(windows_path "$input")" "$(windows_path "$output")" F \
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
transform() {
    local input=$1 output=$2 start end code=0
    start=$(now)
    /usr/bin/time -f %M -o "$work/peak" cct -c 2,3,4 -t 0 -d 12 "${pipeline[@]}" "$input" >"$output" || code=$?
    end=$(now)
    echo "$(((end - start) / 1000000)) $(tail -n 1 "$work/peak") $([ "$code" -eq 0 ] && echo done || echo "exit_$code")"
}

# How many points, and the largest differences in millimetres between the CSV's and cct's:
# on the ground (latitude and longitude, by the radii of curvature of GRS80) and in height,
# first as they are, then beyond the CSV's own rounding: each coordinate's difference less
# half a unit of the last decimal the CSV writes in its column (none when that is more).
difference() {
    tail -n +2 "$1" | tr -d '\r' | tr ',' ' ' | paste -d ' ' - "$2" | awk '
        BEGIN { rad = atan2(0, -1) / 180; a = 6378137; f = 1 / 298.257222101; e2 = f * (2 - f) }
        function beyond(d, k) { d = (d < 0 ? -d : d) - half[k]; return d > 0 ? d : 0 }
        NR == 1 { for (k = 2; k <= 4; k++) half[k] = 0.5 / 10 ^ (index($k, ".") ? length($k) - index($k, ".") : 0) }
        { s = sin($2 * rad); w = sqrt(1 - e2 * s * s)
          north = rad * a * (1 - e2) / (w * w * w); east = rad * a / w * cos($2 * rad)
          dn = ($2 - $5) * north; de = ($3 - $6) * east
          d = sqrt(dn * dn + de * de) * 1000; if (d > ground) ground = d
          dn = beyond($2 - $5, 2) * north; de = beyond($3 - $6, 3) * east
          d = sqrt(dn * dn + de * de) * 1000; if (d > groundBeyond) groundBeyond = d
          d = ($4 - $7) * 1000; if (d < 0) d = -d; if (d > height) height = d
          d = beyond($4 - $7, 4) * 1000; if (d > heightBeyond) heightBeyond = d
          n++ }
        END { printf "%d %.4f %.4f %.6f %.6f\n", n, ground, height, groundBeyond, heightBeyond }'
}

median() { tr ' ' '\n' | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

programs=(x64 cct)
$x86_runs && programs=(x64 x86 cct)
echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
declare -A wall peak result compared ground height ground_beyond height_beyond
for n in "${sizes[@]}"; do
    input=$(points_file "$n")
    turns=$rounds
    [ "$n" -lt 10000000 ] || turns=1
    for ((round = 0; round < turns; round++)); do
        # The order turns with each round.
        for ((k = 0; k < ${#programs[@]}; k++)); do
            program=${programs[$(((k + round) % ${#programs[@]}))]}
            if [ "$program" = x86 ] && $emulated && [ "$round" -gt 0 ]; then
                continue
            fi
            case $program in
            x64) set -- $(convert 64 "$input" "$work/out-x64.csv") ;;
            x86) set -- $(convert 32 "$input" "$work/out-x86.csv") ;;
            cct) set -- $(transform "$input" "$work/out-cct.txt") ;;
            esac
            wall[$n,$program]="${wall[$n,$program]:-} $1"
            peak[$n,$program]="${peak[$n,$program]:-} $2"
            # The first failure stays; else the last run's result.
            [[ ${result[$n,$program]:-done} != done* ]] || result[$n,$program]=$3
            echo "  $n points, $program: $1 ms, $2 KiB, $3" >&2
        done
    done
    for program in "${programs[@]}"; do
        [ "$program" != cct ] || continue
        read -r compared[$n,$program] ground[$n,$program] height[$n,$program] ground_beyond[$n,$program] \
            height_beyond[$n,$program] < <(difference "$work/out-$program.csv" "$work/out-cct.txt")
    done
done
echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"

declare -A names=([x64]="Velquor.exe 64-bit" [x86]="Velquor.exe 32-bit" [cct]="cct (PROJ 9)")
echo
printf '| %10s | %-18s | %8s | %12s | %8s | %10s | %25s | %25s | %s |\n' points program "wall s" "points/s" \
    "peak MiB" "/ cct" "diff mm: ground / height" "beyond rounding (goal)" result
printf '|%s|%s|%s|%s|%s|%s|%s|%s|%s|\n' ------------ -------------------- ---------- -------------- ---------- \
    ------------ --------------------------- --------------------------- --------
for n in "${sizes[@]}"; do
    cct_ms=$(echo ${wall[$n,cct]} | median)
    for program in "${programs[@]}"; do
        ms=$(echo ${wall[$n,$program]} | median)
        kib=$(echo ${peak[$n,$program]} | median)
        diff=-
        beyond=-
        if [ "$program" != cct ]; then
            diff="${ground[$n,$program]} / ${height[$n,$program]}"
            beyond="${ground_beyond[$n,$program]} / ${height_beyond[$n,$program]}"
        fi
        rate=$(awk -v n="$n" -v ms="$ms" 'BEGIN { printf "%.0f", n / (ms / 1000) }')
        seconds=$(awk -v ms="$ms" 'BEGIN { printf "%.3f", ms / 1000 }')
        ratio=$(awk -v a="$ms" -v b="$cct_ms" 'BEGIN { printf "%.3f", a / b }')
        if [ "$program" = x86 ] && $emulated; then
            seconds="emulated"
            rate=-
            ratio=-
        fi
        printf '| %10s | %-18s | %8s | %12s | %8.1f | %10s | %25s | %25s | %s |\n' "$n" "${names[$program]}" \
            "$seconds" "$rate" "$(awk -v k="$kib" 'BEGIN { print k / 1024 }')" "$ratio" "$diff" "$beyond" \
            "${result[$n,$program]//_/ }"
    done
done

# The goals, from the figures above.
echo
has() { [[ " ${sizes[*]} " == *" $1 "* ]]; }
if has 1000000; then
    awk -v a="$(echo ${wall[1000000,cct]} | median)" -v b="$(echo ${wall[1000000,x64]} | median)" 'BEGIN {
        printf "goal: 1,000,000 points at least 5 times faster than cct (64-bit): %.2f times: %s\n", a / b,
            (a / b >= 5 ? "met" : "missed") }'
fi
if has 10000 && has 10000000; then
    for program in "${programs[@]}"; do
        [ "$program" != cct ] || continue
        awk -v a="$(echo ${peak[10000000,$program]} | median)" -v b="$(echo ${peak[10000,$program]} | median)" \
            -v who="${names[$program]}" 'BEGIN {
            printf "goal: peak memory at 10,000,000 points within 32 MiB of 10,000 (%s): %+.1f MiB: %s\n", who,
                (a - b) / 1024, (a - b <= 32 * 1024 ? "met" : "missed") }'
    done
fi
if has 10000000 && $x86_runs; then
    echo "goal: 10,000,000 points by the 32-bit converter: ${result[10000000,x86]//_/ }"
fi
worst() { # the largest of the figures of one kind
    local -n figures=$1
    printf '%s\n' "${figures[@]}" | sort -g | tail -n 1
}
points=0
for key in "${!compared[@]}"; do
    points=$((points + ${compared[$key]}))
done
# The CSV gives heights to the millimetre, so its rounding alone may put one 0.5 mm off: the
# goal reads the differences beyond that rounding.
awk -v g="$(worst ground_beyond)" -v h="$(worst height_beyond)" -v rg="$(worst ground)" -v rh="$(worst height)" \
    -v n="$points" 'BEGIN {
    printf "goal: every point within 0.5 mm of cct beyond the CSV'"'"'s rounding (%d points compared): " \
        "ground %.6f mm, height %.6f mm: %s (as written: ground %.4f mm, height %.4f mm)\n",
        n, g, h, (g <= 0.5 && h <= 0.5 ? "met" : "missed"), rg, rh }'
