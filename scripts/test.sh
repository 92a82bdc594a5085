#!/usr/bin/env bash
# Installs what is missing, builds every build and runs every test: natively with
# sanitizers, a short run of each fuzz target, the 64-bit Windows build under Wine, then the
# 32-bit release, as packaged in the ZIP and in the installer, under 32-bit Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test

echo "== Code format =="
scripts/check-format.sh

jobs=$(nproc)
for preset in native fuzz x86_64 i686; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
done

echo "== Unit tests, native =="
ctest --preset native -j "$jobs"
echo "== Fuzz targets, short runs =="
ctest --preset fuzz -j "$jobs"
echo "== The release (i686): the ZIP, the installer and their checksums =="
cmake --build build/i686 --target release
cmake -E tar tf build/i686/dist/VodAva_Velquor-*-win32.zip
(cd build/i686/dist && ls -l VodAva_Velquor-*-win32.* && sha256sum -c SHA256SUMS)
echo "== Tests under Wine (x86_64) =="
ctest --preset x86_64
echo "== The 32-bit release and its installer under 32-bit Wine (i686) =="
ctest --preset i686
