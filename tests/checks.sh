# Sourced by the tests that are shell scripts: each check prints "ok: ..." or "FAILED: ...",
# and checks_end ends the script, failing when a check failed.
failures=0
ok() { echo "ok: $1"; }
bad() {
    echo "FAILED: $1"
    failures=$((failures + 1))
}
check() { # DESCRIPTION COMMAND...: passes when the command succeeds
    description="$1"
    shift
    if "$@"; then ok "$description"; else bad "$description"; fi
}
refused() { # DESCRIPTION COMMAND...: passes when the command fails
    description="$1"
    shift
    if "$@"; then bad "$description"; else ok "$description"; fi
}
checks_end() { [ "$failures" -eq 0 ] || { echo "$failures checks failed"; exit 1; }; }
