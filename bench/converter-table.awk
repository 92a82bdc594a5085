# The converter benchmark's table and goals (bench/converter.sh), from its figures, one line
# each: "run POINTS PROGRAM MS KIB RESULT" for a run (the result with "_" for spaces) and
# "diff POINTS PROGRAM COMPARED GROUND HEIGHT GROUND_BEYOND HEIGHT_BEYOND SAME" for the largest
# differences of a program's last run from cct's, in millimetres, and whether its CSV is the
# 64-bit converter's on all cores ("same", "differs", or "-" for a model other than the
# sample's); and "same POINTS PROGRAM SAME" for a CSV of Romanian settings (a spreadsheet
# list's, or the plain file's), read as the plain file's (the same points, named alike). A program without a run at a size has no row there.
# Set: programs and sizes (each a list, in the table's order), emulated and x86_runs
# ("true" or "false"), cores (the machine's count).

function median(list,    v, k, i, j, t) {
    k = split(list, v, " ")
    for (i = 2; i <= k; i++)
        for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; j--) {
            t = v[j]; v[j] = v[j - 1]; v[j - 1] = t
        }
    return v[int((k + 1) / 2)]
}

# "met" or "missed", and missed whatever the figures where a run of the programs failed.
function verdict(met, n, who,    k, w, i) {
    k = split(who, w, " ")
    for (i = 1; i <= k; i++)
        if (result[n, w[i]] !~ /^done/)
            return "missed: " names[w[i]] " failed"
    return met ? "met" : "missed"
}

function spaced(text) {
    gsub(/_/, " ", text)
    return text
}

$1 == "run" {
    key = $2 SUBSEP $3
    wall[key] = wall[key] " " $4
    peak[key] = peak[key] " " $5
    # The first failure stays; else the last run's result.
    if (!(key in result) || result[key] ~ /^done/)
        result[key] = $6
}

$1 == "same" {
    same[$2 SUBSEP $3] = $4
}

$1 == "diff" {
    key = $2 SUBSEP $3
    points += $4
    diff[key] = $5 " / " $6
    beyond[key] = $7 " / " $8
    same[key] = $9
    if (!any || $5 + 0 > ground + 0) ground = $5
    if (!any || $6 + 0 > height + 0) height = $6
    if (!any || $7 + 0 > groundBeyond + 0) groundBeyond = $7
    if (!any || $8 + 0 > heightBeyond + 0) heightBeyond = $8
    any = 1
}

END {
    names["x64"] = "Velquor.exe 64-bit"; names["x64-1"] = "64-bit, one core"; names["x86"] = "Velquor.exe 32-bit"
    names["sheet"] = "spreadsheet list"; names["sheet-1"] = "list, one core"; names["ro"] = "plain, ';' and ','"
    names["base"] = "baseline 64-bit"; names["base-1"] = "baseline, one core"; names["base32"] = "baseline 32-bit"
    names["copy"] = "copy floor"; names["cct"] = "cct (PROJ 9)"
    names["grid"] = "BETA2007.gsb model"; names["grid-1"] = "BETA2007, one core"
    names["helmert"] = "Helmert EPSG:1776"; names["helmert-1"] = "Helmert, one core"
    names["geoid"] = "150 MB geoid model"
    # Each converter of the sample against the baseline of its bitness and cores.
    baseOf["x64"] = "base"; baseOf["x64-1"] = "base-1"; baseOf["x86"] = "base32"
    # The models of other points and transformations than the sample's and cct's.
    other["grid"] = other["grid-1"] = other["helmert"] = other["helmert-1"] = other["geoid"] = 1
    np = split(programs, program, " ")
    ns = split(sizes, size, " ")
    for (s = 1; s <= ns; s++)
        has[size[s]] = 1

    printf "| %10s | %-18s | %8s | %12s | %8s | %7s | %7s | %7s | %25s | %25s | %7s | %s |\n", "points", "program",
        "wall s", "points/s", "peak MiB", "/ copy", "/ cct", "/ base", "diff mm: ground / height",
        "beyond rounding (goal)", "CSV", "result"
    printf "|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|%s|\n", "------------", "--------------------", "----------",
        "--------------", "----------", "---------", "---------", "---------", "---------------------------",
        "---------------------------", "---------", "--------"
    for (s = 1; s <= ns; s++) {
        n = size[s]
        cctMs = (n SUBSEP "cct") in wall ? median(wall[n, "cct"]) : 0
        copyMs = (n SUBSEP "copy") in wall ? median(wall[n, "copy"]) : 0
        for (p = 1; p <= np; p++) {
            who = program[p]
            if (!((n SUBSEP who) in wall))
                continue
            ms = median(wall[n, who])
            kib = median(peak[n, who])
            seconds = sprintf("%.3f", ms / 1000)
            rate = ms > 0 ? sprintf("%.0f", n / (ms / 1000)) : "-"
            ratio = cctMs > 0 && !(who in other) ? sprintf("%.3f", ms / cctMs) : "-"
            toCopy = copyMs > 0 && !(who in other) ? sprintf("%.3f", ms / copyMs) : "-"
            baseMs = (who in baseOf) && ((n SUBSEP baseOf[who]) in wall) ? median(wall[n, baseOf[who]]) : 0
            toBase = baseMs > 0 ? sprintf("%.3f", ms / baseMs) : "-"
            if ((who == "x86" || who == "base32") && emulated == "true") {
                seconds = "emulated"
                rate = "-"
                ratio = toCopy = toBase = "-"
            }
            measured = who != "cct" && who != "copy"
            compared = measured && who !~ /^sheet/ && who != "ro" && (n SUBSEP who) in diff
            d = compared ? diff[n, who] : "-"
            b = compared ? beyond[n, who] : "-"
            c = measured && (n SUBSEP who) in same ? same[n, who] : "-"
            printf "| %10s | %-18s | %8s | %12s | %8.1f | %7s | %7s | %7s | %25s | %25s | %7s | %s |\n", n,
                names[who], seconds, rate, sprintf("%.6g", kib / 1024), toCopy, ratio, toBase, d, b, c,
                spaced(result[n, who])
        }
    }

    print ""
    if (1000000 in has) {
        a = median(wall[1000000, "cct"])
        b = median(wall[1000000, "x64"])
        printf "goal: 1,000,000 points at least 15 times faster than cct (64-bit): %.2f times: %s\n", a / b,
            (a / b >= 15 ? "met" : "missed")
        c = median(wall[1000000, "copy"])
        one = median(wall[1000000, "x64-1"])
        printf "goal: 1,000,000 points within 3 times the copy floor (64-bit, %d cores): %.2f times: %s " \
            "(one core: %.2f times)\n", cores, b / c, (cores < 4 ? "not measured below 4 cores" : b / c <= 3 ? "met" : "missed"),
            one / c
        list = median(wall[1000000, "sheet"])
        listOne = median(wall[1000000, "sheet-1"])
        printf "goal: 1,000,000 points as a spreadsheet's list within 1.3 times the plain file: %.3f times: %s " \
            "(one core: %.3f times)\n", list / b, (list <= 1.3 * b ? "met" : "missed"), listOne / one
        ro = median(wall[1000000, "ro"])
        printf "goal: 1,000,000 points written with ';' and ',' within 1.05 times ',' and '.': %.3f times: %s\n",
            ro / b, (ro <= 1.05 * b ? "met" : "missed")
        if ((1000000 SUBSEP "base") in wall) {
            base = median(wall[1000000, "base"])
            baseOne = median(wall[1000000, "base-1"])
            printf "goal: 1,000,000 points within 1.3 times the baseline's time, all cores: %.3f times: %s\n", b / base,
                verdict(b <= 1.3 * base, 1000000, "x64 base")
            printf "goal: 1,000,000 points within 2 times the baseline's time, one core: %.3f times: %s\n", one / baseOne,
                verdict(one <= 2 * baseOne, 1000000, "x64-1 base-1")
        }
        if ((1000000 SUBSEP "base32") in wall) {
            if (emulated == "true") {
                print "goal: 1,000,000 points by the 32-bit converter within 1.5 times its baseline's time: " \
                    "not measured under CPU emulation"
            } else {
                x86 = median(wall[1000000, "x86"])
                base32 = median(wall[1000000, "base32"])
                printf "goal: 1,000,000 points by the 32-bit converter within 1.5 times its baseline's time: " \
                    "%.3f times: %s\n", x86 / base32, verdict(x86 <= 1.5 * base32, 1000000, "x86 base32")
            }
        }
        if ((1000000 SUBSEP "grid") in wall) {
            g = median(wall[1000000, "grid"])
            h = median(wall[1000000, "helmert"])
            printf "goal: 1,000,000 points by BETA2007.gsb within 1.5 times the Helmert model's time: %.3f times: %s " \
                "(one core: %.3f times)\n", g / h, verdict(g <= 1.5 * h, 1000000, "grid helmert"),
                median(wall[1000000, "grid-1"]) / median(wall[1000000, "helmert-1"])
        }
    }
    if ((40 SUBSEP "geoid") in wall) {
        g = median(wall[40, "geoid"])
        plain = median(wall[40, "x64"])
        printf "goal: 40 points with a 150 MB geoid within 2 times the time without one: %.3f times: %s " \
            "(peak memory %+.1f MiB)\n", g / plain, verdict(g <= 2 * plain, 40, "geoid x64"),
            (median(peak[40, "geoid"]) - median(peak[40, "x64"])) / 1024
    }
    if ((10000 in has) && (10000000 in has)) {
        for (p = 1; p <= np; p++) {
            who = program[p]
            if (who == "cct" || who == "copy" || !((10000 SUBSEP who) in peak) || !((10000000 SUBSEP who) in peak))
                continue
            a = median(peak[10000000, who])
            b = median(peak[10000, who])
            printf "goal: peak memory at 10,000,000 points within 32 MiB of 10,000 (%s): %+.1f MiB: %s\n",
                names[who], (a - b) / 1024, (a - b <= 32 * 1024 ? "met" : "missed")
        }
    }
    if ((10000000 in has) && x86_runs == "true")
        print "goal: 10,000,000 points by the 32-bit converter: " spaced(result[10000000, "x86"])
    # The CSV gives heights to the millimetre, so its rounding alone may put one 0.5 mm off: the
    # goal reads the differences beyond that rounding.
    printf "goal: every point within 0.5 mm of cct beyond the CSV's rounding (%d points compared): " \
        "ground %.6f mm, height %.6f mm: %s (as written: ground %.4f mm, height %.4f mm)\n",
        points, groundBeyond, heightBeyond, (groundBeyond <= 0.5 && heightBeyond <= 0.5 ? "met" : "missed"),
        ground, height
}
