#!/bin/sh
# Builds the 32-bit release twice, unsigned, from this source and from a copy of it in another
# folder, one build after the other, in other time zones and with other umasks, and checks
# that the programs, the ZIP, the installer and their checksums are the same bytes, and that
# the packages carry the source's time (package/source-date-epoch.sh), not the clock's.
# Usage: check-reproducible.sh SOURCE WORK
set -u
source="$1" work="$2"
failures=0
bad() {
    echo "FAILED: $1"
    failures=$((failures + 1))
}

SOURCE_DATE_EPOCH=$("$source/package/source-date-epoch.sh" "$source") || exit 1
export SOURCE_DATE_EPOCH
rm -rf "$work"
copy="$work/a folder elsewhere/source"
mkdir -p "$copy"
tar -C "$source" --exclude=./build --exclude=./.git -cf - . | tar -C "$copy" -xf - || exit 1

build() { # SOURCE BUILD TIME_ZONE UMASK
    log="$2.log"
    echo "Building the release in $2 ($3, umask $4); log: $log"
    if ! (umask "$4" && env -u VODAVA_SIGN_PFX -u VODAVA_SIGN_PASSWORD_FILE TZ="$3" sh -c '
            cmake --preset i686 -S "$1" -B "$2" -D BUILD_TESTING=OFF &&
            cmake --build "$2" -j "$(nproc)" --target release' sh "$1" "$2") >"$log" 2>&1; then
        tail -n 30 "$log"
        echo "FAILED: the build in $2"
        exit 1
    fi
}
build "$source" "$work/first" UTC 022
build "$copy" "$work/a folder elsewhere/second build" Asia/Kathmandu 077

first="$work/first" second="$work/a folder elsewhere/second build"
package=$(cd "$first/dist" && ls VodAva_Velquor-*-win32.zip | sed 's/\.zip$//')
for file in package/msi/stage/bin/win32/VodAva_Velquor.exe package/msi/stage/bin/win32/Velquor.exe \
    "dist/$package.zip" "dist/$package.msi" dist/SHA256SUMS; do
    if cmp -s "$first/$file" "$second/$file"; then
        echo "ok: $file is the same in both builds"
    else
        bad "$file differs between the builds: $(cmp -l "$first/$file" "$second/$file" 2>&1 | wc -l) bytes, the first at $(cmp "$first/$file" "$second/$file" 2>&1)"
    fi
done
# The installer's summary says when it was made: the source's time, to the second.
made=$(TZ=UTC msiinfo suminfo "$first/dist/$package.msi" | sed -n 's/^Created: //p')
expected=$(TZ=UTC LC_ALL=C date -d "@$SOURCE_DATE_EPOCH" '+%a %b %e %H:%M:%S %Y')
[ "$made" = "$expected" ] && echo "ok: the installer was made at $made" ||
    bad "the installer says it was made at $made, not at the source's time $expected"
[ $failures -eq 0 ] || { echo "$failures checks failed"; exit 1; }
