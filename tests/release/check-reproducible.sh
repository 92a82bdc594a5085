#!/bin/sh
# Builds the 32-bit release twice, unsigned, from this source and from a copy of it in another
# folder, one build after the other, in other time zones and with other umasks, and checks
# that the programs, the ZIP, the installer and their checksums are the same bytes, and that
# the packages carry the source's time (package/source-date-epoch.sh), not the clock's. Then
# it checks a signed release against the second build as docs/packages-and-installer.md says:
# the first build's programs and installer signed with the throw-away certificate in
# CERTIFICATES (tests/signing/make-certificate.sh), a program with its signature removed is the
# unsigned one, and the installer's signed data is that of the unsigned one. Both builds link
# the libraries of DEPS (scripts/build-deps.sh), which the copy, made without build/, lacks.
# Usage: check-reproducible.sh SOURCE WORK CERTIFICATES DEPS
set -u
source="$1" work="$2" certificates="$3" deps="$4"
. "$(dirname "$0")/../checks.sh"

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
            cmake --preset i686 -S "$1" -B "$2" -D BUILD_TESTING=OFF -D VODAVA_DEPS_DIR="$3" &&
            cmake --build "$2" -j "$(nproc)" --target release' sh "$1" "$2" "$deps") >"$log" 2>&1; then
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
    check "$file is the same in both builds" cmp "$first/$file" "$second/$file"
done
# The installer's summary says when it was made: the source's time, to the second.
made=$(TZ=UTC msiinfo suminfo "$first/dist/$package.msi" | sed -n 's/^Created: //p')
expected=$(TZ=UTC LC_ALL=C date -d "@$SOURCE_DATE_EPOCH" '+%a %b %e %H:%M:%S %Y')
check "the installer says it was made at the source's time ($expected): $made" [ "$made" = "$expected" ]

mkdir -p "$work/signed"
for file in package/msi/stage/bin/win32/VodAva_Velquor.exe "dist/$package.msi"; do
    cp "$first/$file" "$work/signed/"
done
signed_program="$work/signed/VodAva_Velquor.exe" signed_msi="$work/signed/$package.msi"
if VODAVA_SIGN_PFX="$certificates/leaf.pfx" VODAVA_SIGN_PASSWORD_FILE="$certificates/password" \
    "$source/package/sign.sh" "$signed_program" "$signed_msi" >"$work/signed/sign.log" 2>&1; then
    osslsigncode remove-signature -in "$signed_program" -out "$work/signed/unsigned.exe" >/dev/null 2>&1
    check "the signed program, its signature removed, is the second build's" \
        cmp "$work/signed/unsigned.exe" "$second/package/msi/stage/bin/win32/VodAva_Velquor.exe"
    data() { osslsigncode extract-data -h sha256 -add-msi-dse -in "$1" -out "$2" >/dev/null 2>&1; }
    data "$signed_msi" "$work/signed/signed.data"
    data "$second/dist/$package.msi" "$work/signed/rebuilt.data"
    check "the signed installer's signed data is the second build's installer's" \
        cmp "$work/signed/signed.data" "$work/signed/rebuilt.data"
else
    cat "$work/signed/sign.log"
    bad "the first build's files could not be signed"
fi
checks_end
