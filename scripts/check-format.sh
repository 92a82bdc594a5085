#!/usr/bin/env bash
# Fails, naming the files, when a C++ file of the project is not in the format of .clang-format.
# scripts/check-format.sh --fix formats them instead.
set -euo pipefail
cd "$(dirname "$0")/.."

# The list first: a git that fails must fail the check, not leave it nothing to check.
list=$(git ls-files '*.cpp' '*.h')
[ -n "$list" ] || { echo "No C++ files found: the check needs the project's git clone." >&2; exit 1; }
mapfile -t files <<<"$list"
if [ "${1:-}" = --fix ]; then
    clang-format -i "${files[@]}"
    exit 0
fi
unformatted=()
for f in "${files[@]}"; do
    clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || unformatted+=("$f")
done
if [ ${#unformatted[@]} -gt 0 ]; then
    printf 'Not formatted (scripts/check-format.sh --fix formats them):\n' >&2
    printf '  %s\n' "${unformatted[@]}" >&2
    exit 1
fi
echo "All ${#files[@]} C++ files are formatted."
