#!/usr/bin/env bash
# Installs what is missing, builds every build and runs every test: natively with
# sanitizers, a short run of each fuzz target, the 64-bit Windows build under Wine, then the
# 32-bit release, as packaged in the ZIP and in the installer, under 32-bit Wine.
# Each step prints one line with its time, each test stage ctest's summary too; the whole
# output goes to build/test.log.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/step.sh

scripts/install-deps.sh test

step "Checking the code's format" scripts/check-format.sh

# PROJ and its libraries for both Windows builds, built once into build/deps/.
scripts/build-deps.sh

jobs=$(nproc)
build() { cmake --preset "$1" && cmake --build --preset "$1" -j "$jobs"; }
for preset in native fuzz x86_64 i686; do
    step "Building $preset" build "$preset"
done

# The output of each failing test in ctest's log of the run, its last lines.
failed_tests_output() { # BUILD_TREE
    local failed="$1/Testing/Temporary/LastTestsFailed.log"
    [ -f "$failed" ] || return 0
    awk -v failed="$failed" '
        BEGIN { while ((getline line < failed) > 0) { sub(/^[0-9]+:/, "", line); wanted[line] = 1 } }
        /^[0-9]+\/[0-9]+ Test: / { name = $0; sub(/^[0-9]+\/[0-9]+ Test: /, "", name); n = 0; inside = 0; next }
        /^Output:$/ { getline; inside = 1; next }
        /^<end of output>$/ {
            inside = 0
            if (name in wanted) {
                print "--- " name ", the last lines of its output:"
                for (i = (n > 30 ? n - 30 : 0); i < n; i++) print "    " lines[i]
            }
            next
        }
        inside { lines[n++] = $0 }
    ' "$1/Testing/Temporary/LastTest.log"
}
# A stage of tests: one line with its time, then ctest's summary, and for each failing test its
# name and the end of its output.
test_stage() { # TITLE PRESET CTEST_ARGUMENT...
    local title=$1 preset=$2 from status=0
    shift 2
    from=$(($(wc -c <"$VODAVA_LOG") + 1))
    STEP_TAIL=0 step "$title" ctest --preset "$preset" "$@" || status=$?
    tail -c +"$from" "$VODAVA_LOG" | sed -n '/tests passed, .* tests failed out of/,$p'
    [ $status -eq 0 ] || { failed_tests_output "build/$preset"; return $status; }
}

test_stage "Unit tests, native" native -j "$jobs"
test_stage "Fuzz targets, short runs" fuzz -j "$jobs"
step "The release (i686): the ZIP, the installer and their checksums" \
    cmake --build build/i686 --target release
cmake -E tar tf build/i686/dist/VodAva_Velquor-*-win32.zip >>"$VODAVA_LOG"
(cd build/i686/dist && ls -l VodAva_Velquor-*-win32.* && sha256sum -c SHA256SUMS) | sed 's/^/    /'
package/sign.sh --report | sed 's/^/    /'
test_stage "Tests under Wine (x86_64)" x86_64
test_stage "The 32-bit release and its installer under 32-bit Wine (i686)" i686
