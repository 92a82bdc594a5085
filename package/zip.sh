#!/bin/sh
# Writes a ZIP that holds every file below FOLDER under the folder NAME, the same bytes for
# the same files whenever and by whomever it is made: the entries in byte order of their
# names (README.txt first), each with the one time TIME (seconds since 1970, as UTC), no
# owner, no permissions and no entries for folders. The data is gzip's deflate stream.
# Usage: zip.sh ZIP FOLDER NAME TIME
set -eu
zip="$1" folder="$2" name="$3" time="$4"

. "$(dirname "$0")/bytes.sh"
# The CRC-32 that ends a gzip stream, before its size.
gzip_crc() {
    tail -c 8 "$1" | head -c 4 | od -An -tu1 | {
        read -r b0 b1 b2 b3
        echo $((b0 | b1 << 8 | b2 << 16 | b3 << 24))
    }
}

# A ZIP's time is MS-DOS's: from 1980 on, in steps of two seconds.
[ "$time" -ge 315532800 ] || time=315532800
set -- $(date -u -d "@$time" '+%Y %-m %-d %-H %-M %-S')
dos_time=$(($4 << 11 | $5 << 5 | $6 / 2))
dos_date=$((($1 - 1980) << 9 | $2 << 5 | $3))

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
: >"$work/zip"
: >"$work/directory"
count=0
(cd "$folder" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$work/files"
while IFS= read -r file; do
    entry="$name/$file"
    gzip -n -9 -c "$folder/$file" >"$work/gz"
    gz_size=$(wc -c <"$work/gz")
    # gzip's header is 10 bytes (no name, no time), its trailer 8.
    packed=$((gz_size - 18))
    crc=$(gzip_crc "$work/gz")
    size=$(wc -c <"$folder/$file")
    offset=$(wc -c <"$work/zip")
    name_length=$(printf %s "$entry" | wc -c)
    # Version 2.0 of the format, UTF-8 names, deflated.
    {
        le 20 2; le 2048 2; le 8 2; le $dos_time 2; le $dos_date 2
        le $crc 4; le $packed 4; le $size 4; le $name_length 2; le 0 2
    } >"$work/fields"
    {
        printf 'PK\003\004'
        cat "$work/fields"
        printf %s "$entry"
        tail -c +11 "$work/gz" | head -c $packed
    } >>"$work/zip"
    {
        # Made by MS-DOS's rules: no owner, no permissions.
        printf 'PK\001\002'
        le 20 2
        cat "$work/fields"
        le 0 2; le 0 2; le 0 2; le 0 4; le $offset 4
        printf %s "$entry"
    } >>"$work/directory"
    count=$((count + 1))
done <"$work/files"
directory_offset=$(wc -c <"$work/zip")
directory_size=$(wc -c <"$work/directory")
{
    cat "$work/directory"
    printf 'PK\005\006'
    le 0 2; le 0 2; le $count 2; le $count 2; le $directory_size 4; le $directory_offset 4; le 0 2
} >>"$work/zip"
mv "$work/zip" "$zip"
