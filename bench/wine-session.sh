# The Wine session of the bench scripts, sourced from the project's root. wine_session PREFIX LOG
# FIRST_DISPLAY starts an Xvfb screen of its own (the first free number from FIRST_DISPLAY) and
# a persistent Wine server in a 64-bit prefix made ready for the programs, exports what Wine
# needs, and ends both when the script exits. Wine's long-lived processes keep the files they
# start with open: they get LOG, never the script's output.

run() { echo "+ $*" >&2; "$@"; }
# Wine's drive Z: is the Unix root.
windows_path() { local path=${1//\//\\}; printf 'Z:%s' "$path"; }
quietly() { "$@" </dev/null >>"$wine_session_log" 2>&1; }

wine_session_stop() {
    quietly /usr/lib/wine/wineserver -k || true
    kill "$wine_session_xvfb" 2>/dev/null || true
    wait "$wine_session_xvfb" 2>/dev/null || true
}

wine_session() {
    wine_session_log=$2
    local display=$3
    while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do
        display=$((display + 1))
    done
    export DISPLAY=":$display" WINEPREFIX="$1" WINEARCH=win64 WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml=" WINELOADER=/usr/lib/wine/wine64
    mkdir -p "$WINEPREFIX"
    echo "+ Xvfb $DISPLAY -screen 0 1280x1024x24 -nolisten tcp &" >&2
    Xvfb "$DISPLAY" -screen 0 1280x1024x24 -nolisten tcp </dev/null >>"$wine_session_log" 2>&1 &
    wine_session_xvfb=$!
    trap wine_session_stop EXIT
    for _ in $(seq 100); do
        [ -e "/tmp/.X11-unix/X$display" ] && break
        sleep 0.1
    done
    # A persistent server, so that no start of a measured program pays for the server's own.
    run quietly /usr/lib/wine/wineserver -p
    run quietly scripts/wine-prefix.sh "$WINEPREFIX"
}
