#!/bin/sh
# Builds the installer OUTPUT with the wixl command that follows, the same bytes for one commit
# whenever and wherever it is built. wixl itself stamps the package with the clock's time and
# a random package code: the time becomes the source's (source-date-epoch.sh) and the package
# and product codes are derived from the package's content, so that another content, a later
# commit among it, is another package and another product, as Windows Installer has it.
# Usage: msi.sh SOURCE OUTPUT STAGE LATER REGISTRATION WIXL ARGUMENT...
#   run in wixl's working folder; STAGE holds the staged files; LATER is added to the
#   source's time (the installer's tests build the same version "again, later");
#   REGISTRATION is where-none, the release's (registration-search.sh), or always, the
#   earlier packages' that registered the converter whatever the user had (the installer's
#   tests upgrade from one).
set -eu
here=$(dirname "$0")
source="$1" output="$2" stage="$3" later="$4" registration="$5"
shift 5
. "$here/bytes.sh"
source_time=$("$here/source-date-epoch.sh" "$source")
time=$((source_time + later))

fail() {
    echo "msi.sh: $1" >&2
    rm -f "$output"
    exit 1
}
# The offsets in FILE of the bytes HEX (at byte boundaries).
offsets() {
    od -An -v -tx1 "$1" | tr -d ' \n' | awk -v pattern="$2" '{
        rest = $0; at = 0
        while ((i = index(rest, pattern)) > 0) {
            if ((at + i - 1) % 2 == 0) print (at + i - 1) / 2
            rest = substr(rest, i + 1); at += i
        }
    }'
}
# A time as Windows' FILETIME: 100 ns steps since 1601, in hex, least significant byte first.
filetime_hex() {
    le $((($1 + 11644473600) * 10000000)) 8 | od -An -v -tx1 | tr -d ' \n'
}
# A GUID of the first 32 hex digits of HEX, marked as a name-based one, in Windows Installer's
# upper case.
guid() {
    echo "$1" | sed -E 's/^(.{8})(.{4}).(.{3}).(.{3})(.{12}).*/\1-\2-5\3-8\4-\5/' | tr a-f A-F
}
summary() { msiinfo suminfo "$output" | sed -n "s/^$1: //p"; }
set_codes() { # PACKAGE_CODE PRODUCT_CODE
    msibuild "$output" -s "$(summary Subject)" "$(summary Author)" "$(summary Template)" "{$1}"
    msibuild "$output" -q "UPDATE \`Property\` SET \`Value\` = '{$2}' WHERE \`Property\` = 'ProductCode'"
}

# The cabinet holds each file's time, in the builder's time zone: the source's, the same for
# every package of the staged files.
find "$stage" -exec touch -h -d "@$source_time" {} +
placeholder=00000000-0000-5000-8000-000000000000
rm -f "$output"
before=$(date +%s)
TZ=UTC "$@" -D ProductCode=$placeholder -o "$output"
after=$(date +%s)
# wixl can end with 0 having written nothing.
[ -s "$output" ] || fail "wixl wrote no $output."

# The summary's two times (created, last saved) are wixl's clock, a second between before
# and after.
patched=
for t in $(seq "$before" "$after"); do
    found=$(offsets "$output" "$(filetime_hex "$t")")
    [ -n "$found" ] || continue
    [ "$(echo "$found" | wc -l)" -eq 2 ] || fail "the time of $output is not where it is looked for."
    for offset in $found; do
        le $((($time + 11644473600) * 10000000)) 8 | dd of="$output" bs=1 seek="$offset" conv=notrunc status=none
    done
    patched=1
done
[ -n "$patched" ] || fail "no time of wixl's found in $output."

case "$registration" in
where-none) "$here/registration-search.sh" "$output" || fail "the converter's registration could not be conditioned." ;;
always) ;;
*) fail "REGISTRATION is where-none or always, not $registration." ;;
esac

set_codes $placeholder $placeholder
digest=$(sha256sum "$output" | cut -c 1-64)
set_codes "$(guid "$digest")" "$(guid "$(echo "$digest" | cut -c 33-64)")"
