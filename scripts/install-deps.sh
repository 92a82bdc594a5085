#!/usr/bin/env bash
# Installs, from Debian's packages, what one purpose needs; quick when all is there.
# Usage: install-deps.sh [run|screenshot|test]   (default test)
#   run:        building and running the 64-bit program, the reference converter and the
#               demo (scripts/run.sh);
#   screenshot: that, and what scripts/screenshot.sh looks for the window with;
#   test:       everything the test command needs: the native and fuzz builds, the 32-bit
#               release, its packages and their signing, and 32-bit Wine. It then makes
#               32-bit Windows programs runnable (wine/enable-wine32.sh); where that cannot
#               be done it says why, and only the 32-bit test stage fails.
set -euo pipefail
cd "$(dirname "$0")/.."

purpose=${1:-test}
# The posix thread model alone: the toolchain files name its compilers.
# dpkg-dev, tcl, sqlite3 and ninja-build unpack and build PROJ and its libraries for Windows
# from Debian's sources (scripts/build-deps.sh); proj-bin and proj-data are what the tests
# compare against.
run_packages=(
    cmake make ninja-build googletest g++-mingw-w64-x86-64-posix libz-mingw-w64-dev
    wine64 fonts-wine xvfb imagemagick dpkg-dev tcl sqlite3
)
screenshot_packages=(x11-utils)
# Calc reads the converter's CSV in a native test as a spreadsheet of Romanian settings: 86 MB
# to fetch and under a minute to install, against a test run of half an hour.
test_packages=(
    git g++ clang clang-format zlib1g-dev libexpat1-dev
    g++-mingw-w64-i686-posix wine32:i386 msitools wixl osslsigncode openssl locales
    libproj-dev proj-bin proj-data
    libreoffice-calc-nogui
)

# The sanitizers' runtime comes in a package named after clang's major version, which each
# Debian release has its own of: the one of the clang installed, else of the clang apt offers.
clang_major() {
    local depends
    if dpkg-query -W -f='${Status}' clang 2>/dev/null | grep -q "install ok installed"; then
        depends=$(dpkg-query -W -f='${Depends}' clang)
    else
        depends=$(apt-cache depends clang 2>/dev/null)
    fi
    grep -o 'clang-[0-9]*' <<<"$depends" | head -n 1 | cut -d- -f2 || true
}
case "$purpose" in
run) packages=("${run_packages[@]}") ;;
screenshot) packages=("${run_packages[@]}" "${screenshot_packages[@]}") ;;
test) packages=("${run_packages[@]}" "${screenshot_packages[@]}" "${test_packages[@]}") ;;
*)
    echo "usage: $0 [run|screenshot|test]" >&2
    exit 2
    ;;
esac

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

if [ "$purpose" = test ]; then
    major=$(clang_major)
    [ -n "$major" ] || { "${sudo[@]}" apt-get update -qq && major=$(clang_major); }
    [ -n "$major" ] || { echo "This Debian offers no clang package." >&2; exit 1; }
    packages+=("libclang-rt-$major-dev")
fi

# wine32 is the i386 half of Wine: the architecture comes first, and with it a new package list.
if [ "$purpose" = test ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386
fi

# The Windows builds' libraries are built from Debian's source packages, which apt offers from
# the mirror that this machine installs from once its deb-src entries are there. They are derived
# from its own entries for its release (deb822 .sources or one-line .list alike) into a file of
# ours, unless the machine has such entries already.
codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
own_sources=/etc/apt/sources.list.d/vodava-velquor-src
machine_sources() { # SUFFIX: the machine's files of that form, ours left out
    local f
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*"$1"; do
        [ -f "$f" ] && [[ "$f" != "$own_sources"* ]] && [[ "$f" == *"$1" ]] && echo "$f"
    done
}
# One-line entries of the release: "deb [options] URI SUITE COMPONENTS", SUITE its codename or
# codename-something; with TYPE deb-src they say whether the machine has sources already.
one_line_entries() { # TYPE FILE...
    local type=$1
    shift
    [ $# -gt 0 ] || return 0
    awk -v type="$type" -v codename="$codename" '
        $1 != type { next }
        { i = 2; if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ } }
        $(i + 1) == codename || index($(i + 1), codename "-") == 1 { sub(/^[^ \t]+/, "deb-src"); print }
    ' "$@"
}
# deb822 stanzas of the release whose Types hold TYPE, as deb-src stanzas.
deb822_entries() { # TYPE FILE...
    local type=$1
    shift
    [ $# -gt 0 ] || return 0
    awk -v type="$type" -v codename="$codename" '
        function flush(   i, n, suites, wanted) {
            n = split(fields["suites"], suites, /[ \t]+/)
            for (i = 1; i <= n; i++) if (suites[i] == codename || index(suites[i], codename "-") == 1) wanted = 1
            if (wanted && fields["enabled"] != "no" && (" " fields["types"] " ") ~ (" " type " ")) {
                if (printed++) print ""
                printf "%s", text
            }
            text = ""; delete fields; key = ""
        }
        /^[ \t]*#/ { next }
        /^[ \t]*$/ { flush(); next }
        /^[ \t]/ { if (key != "types") text = text $0 "\n"; next }
        {
            key = tolower($0); sub(/:.*/, "", key)
            value = $0; sub(/^[^:]*:[ \t]*/, "", value)
            fields[key] = tolower(value)
            text = text (key == "types" ? "Types: deb-src" : $0) "\n"
        }
        END { flush() }
    ' "$@"
}
add_source_entries() {
    local lists sources changed=
    mapfile -t lists < <(machine_sources .list)
    mapfile -t sources < <(machine_sources .sources)
    if [ -n "$(one_line_entries deb-src "${lists[@]}")$(deb822_entries deb-src "${sources[@]}")" ]; then
        return 0
    fi
    write_if_changed() { # FILE TEXT
        if [ -z "$2" ]; then
            [ ! -e "$1" ] || { "${sudo[@]}" rm -f "$1" && changed=1; }
        elif [ "$(cat "$1" 2>/dev/null)" != "$2" ]; then
            printf '%s\n' "$2" | "${sudo[@]}" tee "$1" >/dev/null && changed=1
        fi
    }
    write_if_changed "$own_sources.list" "$(one_line_entries deb "${lists[@]}")"
    write_if_changed "$own_sources.sources" "$(deb822_entries deb "${sources[@]}")"
    [ -z "$changed" ] || "${sudo[@]}" apt-get update -qq
}

add_source_entries

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    source scripts/step.sh
    # sudo asks for a password, if at all, on the terminal before apt's output goes to the log.
    [ ${#sudo[@]} -eq 0 ] || sudo -v
    apt_install() {
        echo "Installing: ${missing[*]}"
        "${sudo[@]}" apt-get update -qq &&
            DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
    }
    step "Installing ${#missing[@]} packages" apt_install
fi

[ "$purpose" = test ] || exit 0
wine/enable-wine32.sh || true
