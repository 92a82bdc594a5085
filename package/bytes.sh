# Sourced by the package scripts that write binary fields.

# Prints VALUE as BYTES bytes, least significant first (through octal escapes, without
# starting a process for each byte).
le() {
    v=$1 n=$2 escapes=
    while [ "$n" -gt 0 ]; do
        escapes="$escapes\\$((v >> 6 & 3))$((v >> 3 & 7))$((v & 7))"
        v=$((v >> 8)) n=$((n - 1))
    done
    printf "$escapes"
}
