#!/usr/bin/env bash
# Formats every C++ source of the repository with its .clang-format; with --check it changes
# nothing and fails when a file is not formatted (CI runs it so).
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -d '' sources < <(git ls-files -z -- '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
    clang-format --dry-run --Werror "${sources[@]}"
else
    clang-format -i "${sources[@]}"
fi
