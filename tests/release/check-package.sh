#!/bin/sh
# Checks what a Windows user finds in the release, unpacked from the ZIP and as the installer
# lays it out: README.txt the ZIP's first entry, PROJ's database DATABASE beside the converter,
# and every link of every page resolving inside the package: the file or folder it names,
# relative to the page, and the heading that its #anchor names (as GitHub makes anchors of
# headings). Links to web addresses are left alone.
# Usage: check-package.sh WORK ZIP MSI DATABASE
set -u
work="$1" zip="$2" msi="$3" database="$4"
. "$(dirname "$0")/../checks.sh"
# GitHub's anchor of a heading: lower case, no punctuation, a hyphen for each blank.
anchors() { sed -n 's/^#\{1,6\} \(.*\)$/\1/p' "$1" | tr A-Z a-z | sed 's/[^a-z0-9 _-]//g; s/ /-/g'; }
# The name of a ZIP's first entry: its local header holds the name's length at 26, the name at 30.
first_entry() {
    length=$(head -c 28 "$1" | tail -c 2 | od -An -tu1 | { read -r low high && echo $((low | high << 8)); })
    head -c $((30 + length)) "$1" | tail -c "$length"
}
check_links() { # FOLDER
    find "$1" -name '*.md' | LC_ALL=C sort >"$work/pages"
    [ -s "$work/pages" ] || bad "no pages in $1"
    while IFS= read -r page; do
        links=0
        for link in $(grep -o '\]([^) ]*)' "$page" | sed 's/^](\(.*\))$/\1/'); do
            links=$((links + 1))
            case "$link" in
            http://* | https://* | mailto:*) continue ;;
            esac
            path=${link%%#*}
            target="$(dirname "$page")/$path"
            [ -n "$path" ] || target=$page
            if ! [ -e "$target" ]; then
                bad "$page links to $link, which is not in the package"
            elif [ "$path" != "$link" ] && ! anchors "$target" | grep -qxF "${link#*#}"; then
                bad "$page links to $link, a heading that $path does not have"
            fi
        done
        echo "$page: $links links"
    done <"$work/pages"
}

rm -rf "$work"
mkdir -p "$work/zip" "$work/msi"
first=$(first_entry "$zip")
case "$first" in
*/README.txt) echo "The ZIP's first entry: $first" ;;
*) bad "the ZIP's first entry is $first, not README.txt" ;;
esac
(cd "$work/zip" && cmake -E tar xf "$zip") || bad "$zip does not unpack"
msiextract -C "$work/msi" "$msi" >/dev/null || bad "$msi does not unpack"
for layout in zip msi; do
    find "$work/$layout" -name Velquor.exe >"$work/converters"
    check "the $layout layout has one Velquor.exe" [ "$(wc -l <"$work/converters")" -eq 1 ]
    packaged="$(dirname "$(head -n 1 "$work/converters")")/proj.db"
    check "the $layout layout has PROJ's database beside Velquor.exe, as built" cmp "$packaged" "$database"
done
# The records that the sample models name, as the converter looks them up.
while IFS='|' read -r table code name; do
    found=$(sqlite3 -readonly "$database" "SELECT name FROM $table WHERE auth_name = 'EPSG' AND code = $code")
    check "PROJ's database has EPSG:$code, $name: $found" [ "$found" = "$name" ]
done <<'RECORDS'
helmert_transformation|15994|Pulkovo 1942(58) to ETRS89 (4)
projected_crs|25834|ETRS89 / UTM zone 34N
projected_crs|25835|ETRS89 / UTM zone 35N
RECORDS
check_links "$work/zip"
check_links "$work/msi"
checks_end
