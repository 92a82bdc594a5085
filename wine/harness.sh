# The Wine harness: shell functions that every script and test fixture of the project sources
# (sh or bash) to run Windows programs under Wine on a screen of their own. See README.md here.
#
#   wine_env PREFIX               exports Wine's environment for PREFIX
#   wine_loader 32|64             prints Wine's loader of that bitness
#   wine32_runs                   true where 32-bit Windows programs start
#   wine_make_prefix [--64-bit-only]   makes $WINEPREFIX ready for the programs, once; with
#                                 VODAVA_WINE_TEMPLATE set, a copy of the prefix made there once
#   wine_end_server               ends $WINEPREFIX's server and every process in it, a leftover too
#   wine_start_server             a persistent server for $WINEPREFIX, after ending any other
#   wine_managed N|Y PROGRAM...   Wine's Managed setting for those programs' windows
#   wine_drive LETTER [FOLDER]    maps FOLDER as drive LETTER of $WINEPREFIX, or unmaps it
#   xvfb_start LOG [SCREEN]       a private Xvfb on a free display: exports DISPLAY, sets xvfb_pid
#   xvfb_stop PID                 ends that Xvfb
#   xvfb_record FILE / xvfb_recall FILE   keeps a started screen in FILE for later processes
#   wine_session PREFIX LOG [SCREEN]   a private screen and PREFIX's environment for a script;
#                                 the screen and the prefix's server end when the script exits
#   windows_path PATH             a Unix path as Wine's drive Z: names it
#   quietly COMMAND...            runs COMMAND with its output in $wine_log
#   run COMMAND...                prints COMMAND, then runs it

wine_lib=/usr/lib/wine

wine_loader() {
    if [ "$1" = 32 ]; then echo "$wine_lib/wine"; else echo "$wine_lib/wine64"; fi
}

# Every prefix is a 64-bit one, most with the 32-bit half (syswow64): the 64-bit loader starts
# the programs of either bitness, handing a 32-bit one on to the 32-bit loader.
wine_env() {
    WINELOADER=$(wine_loader 64)
    export WINEPREFIX="$1" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    export WINELOADER WINESERVER="$wine_lib/wineserver"
    # Wine names files in the Unix locale's character set: in one that is not UTF-8 (no LANG
    # at all, as on a fresh machine's root shell), folders with letters such as ș cannot be made.
    [ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LC_ALL=C.UTF-8
}

wine32_runs() { "$(wine_loader 32)" --version >/dev/null 2>&1; }

# Run with the loader directly, Wine does not find the fonts that fonts-wine installs, and the
# window font "MS Sans Serif" and the frame's Marlett glyphs would be missing: the prefix gets
# its own copies. --64-bit-only (the demo's prefix): no 32-bit half, even where 32-bit programs
# run, since 32-bit processes set it up and under CPU emulation they take minutes.
wine_make_prefix() {
    # Written last: a persistent server saves system.reg only some time after the prefix is made.
    wine_ready="$WINEPREFIX/.prefix-ready"
    mkdir -p "$WINEPREFIX"
    # A prefix made while 32-bit programs could not run has no 32-bit system folder, and every
    # 32-bit program fails in it: where they run now, it is made anew.
    if [ "${1:-}" != --64-bit-only ] && { [ -f "$wine_ready" ] || [ -f "$WINEPREFIX/system.reg" ]; } &&
        ! [ -f "$WINEPREFIX/drive_c/windows/syswow64/kernel32.dll" ] && wine32_runs; then
        wine_end_server
        rm -rf "$WINEPREFIX"
        mkdir -p "$WINEPREFIX"
    fi
    if ! [ -f "$wine_ready" ] && ! [ -f "$WINEPREFIX/system.reg" ]; then
        # Wine starts its 32-bit loader from beside its own libraries, whatever WINELOADER says:
        # hidden in a mount namespace of the prefix's making alone, it gives a prefix without the
        # 32-bit half. That takes root; elsewhere the prefix gets the half, once. The namespace
        # lasts while the prefix's server does: no persistent server may run yet.
        if [ "${1:-}" = --64-bit-only ] && [ -e "$(wine_loader 32)" ] && [ "$(id -u)" -eq 0 ] &&
            unshare -m true 2>/dev/null; then
            unshare -m sh -c 'mount --bind /dev/null "$1" && "$WINELOADER" wineboot -i && "$WINESERVER" -w' sh \
                "$(wine_loader 32)" || return 1
        elif [ "${1:-}" != --64-bit-only ] && [ -n "${VODAVA_WINE_TEMPLATE:-}" ]; then
            wine_copy_template || return 1
        else
            "$WINELOADER" wineboot -i || return 1
        fi
    fi
    cp -n /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" || return 1
    # A crash must not put up a dialog that could be taken for the program's own.
    "$WINELOADER" reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null || return 1
    touch "$wine_ready"
}

# Under CPU emulation a prefix with the 32-bit half takes minutes to make, and a test run needs
# three (the two trees' and the installer tests' clean one): the first is made at
# $VODAVA_WINE_TEMPLATE and each copied from it, which holds no path of its own; the name that
# its server made for itself is left out, and the copy's server makes one of its own. No server
# may run for the copy while it is filled in, or it would save its empty registry over the copy's.
# The template's making ends its server, and with it every process that could hold the lock.
wine_copy_template() {
    wine_end_server
    mkdir -p "$(dirname "$VODAVA_WINE_TEMPLATE")"
    (
        flock 9 || exit 1
        export WINEPREFIX="$VODAVA_WINE_TEMPLATE"
        unset VODAVA_WINE_TEMPLATE
        wine_make_prefix
        status=$?
        wine_end_server
        exit $status
    ) 9>"$VODAVA_WINE_TEMPLATE.lock" || return 1
    cp -a "$VODAVA_WINE_TEMPLATE/." "$WINEPREFIX/" && rm -f "$WINEPREFIX/wineserver"
}

# A persistent server left by an interrupted run never ends by itself, and a waiter for it would
# wait for ever: it is ended, with whatever still runs in the prefix.
wine_end_server() {
    [ -d "$WINEPREFIX" ] || return 0
    "$WINESERVER" -k 2>/dev/null || true
    "$WINESERVER" -w
}

# A persistent server saves every later start of a program its own start-up.
wine_start_server() {
    mkdir -p "$WINEPREFIX"
    wine_end_server
    "$WINESERVER" -p
}

# With no window manager, Wine waits about 2 s for one each time a box or dialog hides;
# Managed=N spares the programs that wait, which Windows has not. Y keeps Wine's default.
wine_managed() {
    wine_managed_value=$1
    shift
    for wine_program in "$@"; do
        wine_key="HKCU\\Software\\Wine\\AppDefaults\\$wine_program\\X11 Driver"
        if [ "$wine_managed_value" = N ]; then
            "$WINELOADER" reg add "$wine_key" /v Managed /t REG_SZ /d N /f || return 1
        else
            "$WINELOADER" reg delete "$wine_key" /v Managed /f || true
        fi
    done
}

wine_drive() {
    wine_letter=$(echo "$1" | tr '[:upper:]' '[:lower:]')
    rm -f "$WINEPREFIX/dosdevices/$wine_letter:"
    [ -n "${2:-}" ] || return 0
    mkdir -p "$WINEPREFIX/dosdevices"
    ln -sfn "$2" "$WINEPREFIX/dosdevices/$wine_letter:"
}

# Xvfb itself takes the first display that is free (-displayfd) and says which once it is ready:
# no two runs meet on one screen, and none waits for a screen that is not there yet.
xvfb_start() {
    xvfb_fifo=$(mktemp -d)/display
    mkfifo "$xvfb_fifo"
    Xvfb -displayfd 3 -screen 0 "${2:-1280x1024x24}" -nolisten tcp 3>"$xvfb_fifo" </dev/null >>"$1" 2>&1 &
    xvfb_pid=$!
    xvfb_number=
    read -r xvfb_number <"$xvfb_fifo" || true
    rm -rf "$(dirname "$xvfb_fifo")"
    if [ -z "$xvfb_number" ]; then
        echo "Xvfb did not start (see $1)." >&2
        return 1
    fi
    export DISPLAY=":$xvfb_number"
}

xvfb_stop() {
    kill "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

# A test run's screen outlives the set-up that starts it; the programs of the run find it here.
xvfb_record() { echo "$xvfb_pid $DISPLAY" >"$1"; }

# Exports the recorded screen while its Xvfb lives; else no screen, never the caller's own.
xvfb_recall() {
    unset DISPLAY
    xvfb_pid=
    [ -f "$1" ] || return 0
    read -r xvfb_recorded xvfb_display <"$1" || return 0
    [ "$(cat "/proc/$xvfb_recorded/comm" 2>/dev/null)" = Xvfb ] || return 0
    xvfb_pid=$xvfb_recorded
    export DISPLAY="$xvfb_display"
}

wine_session() {
    wine_log=$2
    mkdir -p "$(dirname "$wine_log")"
    xvfb_start "$wine_log" "${3:-}" || return 1
    wine_env "$1"
    trap wine_session_end EXIT
}

wine_session_end() {
    quietly wine_end_server || true
    xvfb_stop "$xvfb_pid"
}

windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }

# Wine's long-lived processes (server, services) keep the files they start with open: started
# with no tie to the caller's output, they never keep a reader of it waiting.
quietly() { "$@" </dev/null >>"$wine_log" 2>&1; }

run() {
    echo "+ $*" >&2
    "$@"
}
