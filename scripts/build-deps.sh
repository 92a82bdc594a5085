#!/usr/bin/env bash
# Builds the libraries that the Windows programs link statically, from Debian's own source
# packages, for both MinGW-w64 targets: SQLite, libtiff (with the toolchain's zlib, for GeoTIFF
# grids), PROJ with its database proj.db, and musl's maths functions (libmuslm.a), which the
# programs that link PROJ take ahead of MinGW-w64's x87 ones. Each target's prefix is build/deps/<triplet>/; a
# stamp there makes a second run do nothing until this script, the toolchain files or the
# sources' versions change. Usage: build-deps.sh [TRIPLET...] (default: both)
# The sources come from apt (apt-get source), so the machine needs deb-src entries for its own
# release, which scripts/install-deps.sh adds.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
source scripts/step.sh

triplets=("$@")
[ ${#triplets[@]} -gt 0 ] || triplets=(x86_64-w64-mingw32 i686-w64-mingw32)
deps=$root/build/deps
sources=$deps/src
jobs=${VODAVA_DEPS_JOBS:-$(nproc)}
mkdir -p "$sources"

# The newest version of a source package that apt offers and that can be fetched: a mirror may
# list a version whose files it does not serve (a security update, say), and the one before it
# is taken then. A version that could not be fetched is remembered, so that a second run asks
# the network for nothing.
source_version() { # PACKAGE
    local version
    for version in $(apt-cache showsrc --only-source "$1" 2>/dev/null | sed -n 's/^Version: //p' |
        sort -u | sort -r -V); do
        [ ! -e "$sources/$1_$version.unavailable" ] || continue
        if [ -d "$sources/$1-$version" ] || fetch_source "$1" "$version"; then
            echo "$version"
            return 0
        fi
        touch "$sources/$1_$version.unavailable"
    done
    echo "No source package $1 could be fetched: is there a deb-src entry for this release?" >&2
    return 1
}
# Unpacked with Debian's patches into a folder named with the whole version, since two
# Debian revisions of one upstream version unpack to the same name.
fetch_source() { # PACKAGE VERSION
    (cd "$sources" && apt-get source -qq --download-only "$1=$2" >>"$VODAVA_LOG" 2>&1) || return 1
    dpkg-source -x "$sources/$1_${2#*:}.dsc" "$sources/$1-$2" >>"$VODAVA_LOG" 2>&1
}
proj_version=$(source_version proj)
sqlite_version=$(source_version sqlite3)
tiff_version=$(source_version tiff)
musl_version=$(source_version musl)
proj_source=$sources/proj-$proj_version
sqlite_source=$sources/sqlite3-$sqlite_version
tiff_source=$sources/tiff-$tiff_version
musl_source=$sources/musl-$musl_version

# What a prefix is built from: a change of any of it builds it anew.
stamp_text() { # TRIPLET
    echo "proj $proj_version, sqlite3 $sqlite_version, tiff $tiff_version, musl $musl_version"
    sha256sum scripts/build-deps.sh scripts/maths/* cmake/mingw-common.cmake "cmake/toolchain-$1.cmake" | cut -d' ' -f1
}

# SQLite's one-file source, made natively from its many files by its own configure and tclsh.
amalgamation=$deps/sqlite3-$sqlite_version-amalgamation
make_amalgamation() {
    local work=$amalgamation.work
    rm -rf "$work" "$amalgamation"
    mkdir -p "$work"
    (cd "$work" && "$sqlite_source/configure" --disable-shared >/dev/null && make -j "$jobs" sqlite3.c) || return
    mkdir "$amalgamation"
    cp "$work/sqlite3.c" "$work/sqlite3.h" "$sqlite_source/src/sqlite3ext.h" "$amalgamation/" && rm -rf "$work"
}

# The flags of every library: -O2, sections that the programs' --gc-sections can drop, and no
# folder of this build in the objects (an assertion's file name), so that the programs are the
# same bytes wherever they are built.
common_flags="-O2 -DNDEBUG -ffunction-sections -fdata-sections -ffile-prefix-map=$deps/="

build_sqlite() { # TRIPLET PREFIX
    local work=$2.work/sqlite3
    mkdir -p "$work" "$2/include" "$2/lib"
    # No loading of extensions: nothing of SQLite's but its database is used.
    "$1-gcc-posix" $common_flags -DSQLITE_THREADSAFE=1 -DSQLITE_OMIT_LOAD_EXTENSION \
        -c "$amalgamation/sqlite3.c" -o "$work/sqlite3.o" &&
        rm -f "$2/lib/libsqlite3.a" &&
        "$1-ar" rcsD "$2/lib/libsqlite3.a" "$work/sqlite3.o" &&
        cp "$amalgamation/sqlite3.h" "$amalgamation/sqlite3ext.h" "$2/include/"
}

# A CMake project of the sources configured with the project's toolchain file, to be installed
# into PREFIX, in PREFIX.work/NAME.
cmake_configure() { # TRIPLET PREFIX SOURCE NAME CMAKE_ARGUMENT...
    local triplet=$1 prefix=$2 source=$3 work=$2.work/$4
    shift 4
    cmake -S "$source" -B "$work" -G Ninja \
        -D CMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-$triplet.cmake" \
        -D CMAKE_BUILD_TYPE=Release -D CMAKE_INSTALL_PREFIX="$prefix" -D BUILD_SHARED_LIBS=OFF \
        -D CMAKE_C_FLAGS_RELEASE= -D CMAKE_CXX_FLAGS_RELEASE= \
        -D CMAKE_C_FLAGS="$common_flags" -D CMAKE_CXX_FLAGS="$common_flags" "$@"
}

build_tiff() { # TRIPLET PREFIX
    # Only zlib's Deflate beside the built-in codecs; the static zlib, not its DLL's import library.
    cmake_configure "$1" "$2" "$tiff_source" tiff \
        -D tiff-tools=OFF -D tiff-tests=OFF -D tiff-contrib=OFF -D tiff-docs=OFF -D cxx=OFF \
        -D zlib=ON -D ZLIB_INCLUDE_DIR="/usr/$1/include" -D ZLIB_LIBRARY="/usr/$1/lib/libz.a" \
        -D jpeg=OFF -D old-jpeg=OFF -D jpeg12=OFF -D jbig=OFF -D lerc=OFF -D lzma=OFF \
        -D webp=OFF -D zstd=OFF -D libdeflate=OFF -D sphinx=OFF &&
        cmake --build "$2.work/tiff" -j "$jobs" && cmake --install "$2.work/tiff"
}

# SQLite's one file compiles on one core, and its amalgamation is made mostly on one: beside
# libtiff's build, which takes the other cores.
build_sqlite_and_tiff() { # TRIPLET PREFIX
    local sqlite status=0
    { [ -f "$amalgamation/sqlite3.c" ] || make_amalgamation; } && build_sqlite "$1" "$2" &
    sqlite=$!
    build_tiff "$1" "$2" || status=$?
    wait "$sqlite" || status=$?
    return $status
}

build_proj() { # TRIPLET PREFIX [PROJ_DB]
    # The data folder that PROJ's build writes into the library is this build's: -U drops it
    # (the compiler reads the flags after the definitions), so the programs name no folder of
    # the build and find proj.db only where they tell PROJ to look. The native sqlite3 writes
    # proj.db from PROJ's SQL.
    # PROJ from 9.5 on would hold a copy of proj.db in a static library, which the programs would
    # fall back on where theirs is missing, 10 MB larger: the option keeps it out.
    # libtiff from 4.7 on installs a CMake package whose static library names ZLIB::ZLIB without
    # finding it, which CMake's FindTIFF would take first: it is told of the library alone, as
    # libtiff 4.5 is.
    local work=$2.work/proj
    cmake_configure "$1" "$2" "$proj_source" proj \
        -D CMAKE_C_FLAGS="$common_flags -UPROJ_DATA" -D CMAKE_CXX_FLAGS="$common_flags -UPROJ_DATA" \
        -D BUILD_TESTING=OFF -D BUILD_APPS=OFF -D ENABLE_CURL=OFF -D ENABLE_TIFF=ON \
        -D NLOHMANN_JSON_ORIGIN=internal -D EXE_SQLITE3="$(command -v sqlite3)" \
        -D SQLITE3_INCLUDE_DIR="$2/include" -D SQLITE3_LIBRARY="$2/lib/libsqlite3.a" \
        -D TIFF_INCLUDE_DIR="$2/include" -D TIFF_LIBRARY="$2/lib/libtiff.a" \
        -D CMAKE_DISABLE_FIND_PACKAGE_Tiff=ON -D EMBED_RESOURCE_FILES=OFF || return
    if [ -z "${3:-}" ]; then
        cmake --build "$work" -j "$jobs" && cmake --install "$work"
        return
    fi
    # proj.db is the same file for every target, and its SQL takes over a minute on one core:
    # the library alone, and the proj.db made for the target before.
    cmake --build "$work" -j "$jobs" --target proj && cp "$3" "$work/data/proj.db" && cmake --install "$work"
}

# The double-precision functions that PROJ, its libraries and the converter call, and the
# helpers and tables they are made of. musl's portable C (FreeBSD's msun and ARM's optimized
# routines, within 1 ulp) is SSE2 code on both targets, so a thread's x87 precision does not
# reach the results; sqrt is left to the compiler's sqrtsd.
maths_sources="sin cos tan sincos asin acos atan atan2 sinh cosh tanh asinh acosh atanh exp expm1
exp2 log log1p log10 log2 pow hypot cbrt fmod remainder remquo floor ceil round lround trunc fmax
fmin __sin __cos __tan __rem_pio2 __rem_pio2_large __expo2 exp_data log_data log2_data pow_data
__math_oflow __math_uflow __math_xflow __math_invalid __math_divzero"

build_maths() { # TRIPLET PREFIX
    local work=$2.work/maths flags="$common_flags -std=c99 -msse2 -mfpmath=sse" name
    mkdir -p "$work" "$2/lib"
    for name in $maths_sources; do
        "$1-gcc-posix" $flags -include "$root/scripts/maths/features.h" -I "$root/scripts/maths" \
            -I "$musl_source/src/internal" -I "$musl_source/arch/generic" \
            -c "$musl_source/src/math/$name.c" -o "$work/$name.o" || return
    done
    rm -f "$2/lib/libmuslm.a" && "$1-ar" rcsD "$2/lib/libmuslm.a" "$work"/*.o
}

# The notices that the libraries' licences ask to go with the programs that hold them: the
# packages put them beside the programs (licenses/).
copy_notices() { # PREFIX
    local notices=$1/share/licenses
    mkdir -p "$notices" &&
        cp "$proj_source/COPYING" "$notices/PROJ.txt" &&
        cp "$sqlite_source/LICENSE.md" "$notices/SQLite.txt" &&
        cp "$tiff_source/LICENSE.md" "$notices/libtiff.txt" &&
        cp "$musl_source/COPYRIGHT" "$notices/musl.txt" &&
        cp /usr/share/doc/libz-mingw-w64-dev/copyright "$notices/zlib.txt" &&
        cp /usr/share/doc/mingw-w64-common/copyright "$notices/MinGW-w64.txt"
}

proj_db=
for triplet in "${triplets[@]}"; do
    prefix=$deps/$triplet
    if [ "$(cat "$prefix/stamp" 2>/dev/null)" = "$(stamp_text "$triplet")" ]; then
        continue
    fi
    rm -rf "$prefix" "$prefix.work"
    step "Building SQLite $sqlite_version and libtiff $tiff_version for $triplet" build_sqlite_and_tiff "$triplet" "$prefix"
    step "Building PROJ $proj_version for $triplet" build_proj "$triplet" "$prefix" "$proj_db"
    proj_db=$prefix/share/proj/proj.db
    step "Building musl $musl_version's maths for $triplet" build_maths "$triplet" "$prefix"
    copy_notices "$prefix"
    rm -rf "$prefix.work"
    stamp_text "$triplet" >"$prefix/stamp"
done
