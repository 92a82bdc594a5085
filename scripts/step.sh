# Sourced by the scripts of the README's commands (bash): each step prints one line with its
# time, and its whole output goes to one log file under build/, whose last lines are shown
# when the step fails. The first script sets the log (build/<its name>.log, or VODAVA_LOG);
# the scripts that it starts write to the same one.
if [ -z "${VODAVA_LOG:-}" ]; then
    VODAVA_LOG="$PWD/build/$(basename "$0" .sh).log"
    mkdir -p "$(dirname "$VODAVA_LOG")"
    : >"$VODAVA_LOG"
fi
export VODAVA_LOG

# step TITLE COMMAND...: runs COMMAND with its output in the log and prints "TITLE ... 12 s".
# STEP_TAIL sets how many of the log's last lines a failure shows (25).
step() {
    local title=$1 start=$SECONDS status=0
    shift
    printf '%s ... ' "$title"
    printf '\n== %s\n' "$title" >>"$VODAVA_LOG"
    "$@" >>"$VODAVA_LOG" 2>&1 </dev/null || status=$?
    if [ $status -eq 0 ]; then
        echo "$((SECONDS - start)) s"
        return 0
    fi
    echo "failed after $((SECONDS - start)) s (exit $status); the whole output: $VODAVA_LOG"
    if [ "${STEP_TAIL:-25}" -gt 0 ]; then
        tail -n "${STEP_TAIL:-25}" "$VODAVA_LOG" | sed 's/^/    /'
    fi
    return $status
}
