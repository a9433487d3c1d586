#!/usr/bin/env bash
# Fails when a C++ file of the repository differs from what .clang-format says, naming it.
set -euo pipefail
cd "$(dirname "$0")/../.."
mapfile -t files < <(git ls-files '*.cpp' '*.h' '*.hpp' '*.c')
if ! out=$(clang-format --dry-run --Werror "${files[@]}" 2>&1); then
    grep -o '^[^:]*:[0-9]*:[0-9]*: error' <<<"$out" | cut -d: -f1 | sort -u | sed 's/^/not formatted: /'
    echo "check_format: run clang-format -i on the files above"
    exit 1
fi
echo "check_format: ${#files[@]} files as .clang-format says"
