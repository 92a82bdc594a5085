#!/bin/sh
# Checks the 32-bit stage's signed release and the signing itself (package/sign.sh):
# - the packaged program and converter (as the ZIP holds them and as the installer was built
#   from them) and the installer verify against the throw-away CA, not against another CA,
#   and a copy of each with one byte changed fails; the installer's signature covers its
#   streams' metadata too (MsiDigitalSignatureEx): a copy with one stream's time changed fails;
# - SHA256SUMS (package/checksums.sh) passes `sha256sum -c`, and fails once a package changed;
# - sign.sh hands osslsigncode the password file, never the password, and prints neither it
#   nor the certificate; the time-stamp URL goes to osslsigncode only when set; a signing that
#   fails, or a certificate set up by half, fails and leaves the file as it was; without a
#   certificate the file stays as it is and one line says so.
# Usage: check-signing.sh CERTIFICATES WORK ZIP UNPACKED STAGE MSI UNSIGNED_PROGRAM
set -u
certificates="$1" work="$2" zip="$3" unpacked="$4" stage="$5" msi="$6" unsigned="$7"
package_scripts="$(cd "$(dirname "$0")/../../package" && pwd)"
sign="$package_scripts/sign.sh"
ca="$certificates/ca.pem"
password=$(cat "$certificates/password")
. "$(dirname "$0")/../checks.sh"

verifies() { # FILE CA: osslsigncode's report goes to FILE.verify-CA
    report="$1.verify-$(basename "$2" .pem)"
    osslsigncode verify -CAfile "$2" -in "$1" >"$report" 2>&1 && grep -q "Signature verification: ok" "$report"
}
# Changes the first byte of TEXT in a copy: text that a signature covers (the program's DOS
# stub, the installer's strings).
with_one_byte_changed() { # FILE TEXT COPY
    offset=$(grep -obaF "$2" "$1" | head -n 1 | cut -d: -f1)
    [ -n "$offset" ] || { echo "no \"$2\" in $1" >&2; return 1; }
    cp "$1" "$3"
    printf '#' | dd of="$3" bs=1 seek="$offset" conv=notrunc status=none
    [ "$(cmp -l "$1" "$3" | wc -l)" -eq 1 ]
}
same() { cmp -s "$1" "$2"; }
contains() { grep -qF -- "$2" "$1"; }

rm -rf "$work"
mkdir -p "$work/bin" "$work/dist"

echo "== The signed files against the throw-away CA"
program="$unpacked/bin/win32/VodAva_Velquor.exe"
converter="$unpacked/bin/win32/Velquor.exe"
i=0
for file in "$program" "$converter" "$stage/bin/win32/VodAva_Velquor.exe" "$stage/bin/win32/Velquor.exe" "$msi"; do
    i=$((i + 1))
    copy="$work/$i-$(basename "$file")"
    cp "$file" "$copy"
    check "$file verifies against the CA" verifies "$copy" "$ca"
    refused "$file does not verify against another CA" verifies "$copy" "$certificates/other-ca.pem"
    case "$file" in
    *.msi) text=Velquor.exe ;;
    *) text="This program cannot be run in DOS mode" ;;
    esac
    check "a copy of $file with one byte changed is made" with_one_byte_changed "$copy" "$text" "$copy.changed"
    refused "the copy of $file with one byte changed does not verify" verifies "$copy.changed" "$ca"
    check "as its digest no longer matches" contains "$copy.changed.verify-ca" MISMATCH
done

echo "== The installer's metadata (MsiDigitalSignatureEx)"
# The compound file's directory: the root entry first, in the sector named at 48, of the size
# 2^(the value at 30); each entry 128 bytes, its modification time at 108.
second_entry() {
    shift=$(od -An -tu2 -j 30 -N 2 "$1" | tr -d ' ')
    sector=$(od -An -tu4 -j 48 -N 4 "$1" | tr -d ' ')
    echo $((((sector + 1) << shift) + 128))
}
# The installer, the last file verified above.
signed_msi="$work/$i-$(basename "$msi")"
check "the installer's signature holds MsiDigitalSignatureEx" contains "$signed_msi.verify-ca" "Current MsiDigitalSignatureEx"
refused "osslsigncode does not miss it" contains "$signed_msi.verify-ca" "MsiDigitalSignatureEx stream doesn't exist"
cp "$signed_msi" "$work/metadata.msi"
printf '#' | dd of="$work/metadata.msi" bs=1 seek=$(($(second_entry "$signed_msi") + 108)) conv=notrunc status=none
refused "a copy of the installer with one stream's time changed does not verify" verifies "$work/metadata.msi" "$ca"

echo "== SHA256SUMS"
cp "$zip" "$msi" "$work/dist/"
zip_name=$(basename "$zip") msi_name=$(basename "$msi")
check "checksums.sh writes SHA256SUMS" "$package_scripts/checksums.sh" "$work/dist" "$zip_name" "$msi_name"
check "sha256sum -c passes on the packages" sh -c 'cd "$1" && sha256sum -c SHA256SUMS' sh "$work/dist"
with_one_byte_changed "$work/dist/$zip_name" "VodAva_Velquor" "$work/changed.zip" && mv "$work/changed.zip" "$work/dist/$zip_name"
refused "sha256sum -c fails on a changed ZIP" sh -c 'cd "$1" && sha256sum -c SHA256SUMS >/dev/null 2>&1' sh "$work/dist"
cp "$zip" "$work/dist/"
with_one_byte_changed "$work/dist/$msi_name" "VodAva_Velquor" "$work/changed.msi" && mv "$work/changed.msi" "$work/dist/$msi_name"
refused "sha256sum -c fails on a changed installer" sh -c 'cd "$1" && sha256sum -c SHA256SUMS >/dev/null 2>&1' sh "$work/dist"

echo "== sign.sh"
# osslsigncode as seen by ps: the wrapper keeps each command line it was given.
real=$(command -v osslsigncode)
args="$work/osslsigncode.args"
printf '#!/bin/sh\nprintf "%%s\\n" "$*" >>"%s"\nexec "%s" "$@"\n' "$args" "$real" >"$work/bin/osslsigncode"
chmod +x "$work/bin/osslsigncode"
# sign.sh with the test certificate and the settings given, in the certificate's folder, where
# a relative path would find it.
signing() { # OUTPUT FILE [SETTING=VALUE...]
    output="$1" file="$2"
    shift 2
    (cd "$certificates" && env -u VODAVA_SIGN_TIMESTAMP_URL PATH="$work/bin:$PATH" \
        VODAVA_SIGN_PFX="$certificates/leaf.pfx" VODAVA_SIGN_PASSWORD_FILE="$certificates/password" "$@" \
        timeout 120 "$sign" "$file" >"$output" 2>&1)
}
sample="$work/program.exe"
cp "$unsigned" "$sample"
check "the unsigned program from the build does not verify" sh -c '! osslsigncode verify -CAfile "$1" -in "$2" >/dev/null 2>&1' sh "$ca" "$sample"

check "sign.sh signs a program" signing "$work/signed.out" "$sample"
check "which then verifies" verifies "$sample" "$ca"
check "osslsigncode is given the password file" contains "$args" "-readpass $certificates/password"
refused "osslsigncode is never given the password" contains "$args" "$password"
refused "sign.sh never prints the password" contains "$work/signed.out" "$password"
refused "without VODAVA_SIGN_TIMESTAMP_URL no time stamp is asked for" contains "$args" "-ts"
check "sign.sh --report says the packages are signed, in one line" sh -c \
    '[ "$(VODAVA_SIGN_PFX=x "$1" --report | wc -l)" -eq 1 ] && VODAVA_SIGN_PFX=x "$1" --report | grep -q " signed"' sh "$sign"

# Each case must fail and leave the program as the build made it. The time-stamp server asked
# is one that is not there (the discard port of this machine), as none can be reached here.
cp "$unsigned" "$work/original.exe"
printf 'not the password\n' >"$work/wrong-password"
while read -r case setting; do
    cp "$unsigned" "$sample"
    : >"$args"
    refused "sign.sh fails: $case" signing "$work/$case.out" "$sample" $setting
    check "and leaves the program as it was: $case" same "$sample" "$work/original.exe"
    refused "and never prints the password: $case" contains "$work/$case.out" "$password"
done <<END
wrong-password VODAVA_SIGN_PASSWORD_FILE=$work/wrong-password
no-password-file VODAVA_SIGN_PASSWORD_FILE=
missing-password-file VODAVA_SIGN_PASSWORD_FILE=$work/none
missing-certificate VODAVA_SIGN_PFX=$work/none.pfx
relative-certificate VODAVA_SIGN_PFX=leaf.pfx
time-stamp-server-away VODAVA_SIGN_TIMESTAMP_URL=http://127.0.0.1:9/
END
check "the time-stamp URL, once set, goes to osslsigncode" contains "$args" "-ts http://127.0.0.1:9/"

cp "$unsigned" "$sample"
check "without a certificate sign.sh succeeds" sh -c 'env -u VODAVA_SIGN_PFX "$1" "$2" >"$3" 2>&1' sh "$sign" "$sample" "$work/unsigned.out"
check "and leaves the program as it was" same "$sample" "$work/original.exe"
check "and prints nothing for it" sh -c '! [ -s "$1" ]' sh "$work/unsigned.out"
check "sign.sh --report then says the packages are unsigned, in one line" sh -c \
    '[ "$(env -u VODAVA_SIGN_PFX "$1" --report | wc -l)" -eq 1 ] && env -u VODAVA_SIGN_PFX "$1" --report | grep -q unsigned' sh "$sign"

echo "osslsigncode verify against the CA: $work/*.verify-ca"
checks_end
