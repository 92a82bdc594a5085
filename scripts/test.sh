#!/usr/bin/env bash
# Installs what is missing, builds the three builds and runs every test: natively with
# sanitizers, then the 64-bit Windows build under Wine. The 32-bit build is built, not run.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)
for preset in native x86_64 i686; do
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
done

echo "== Unit tests, native =="
ctest --preset native -j "$jobs"
echo "== Tests under Wine (x86_64) =="
ctest --preset x86_64
