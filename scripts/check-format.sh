#!/usr/bin/env bash
# Fails when a C++ file of the repository is not formatted as .clang-format says; names the files.
# Fix with: git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
report=$(git ls-files -z '*.cpp' '*.h' | xargs -0 -P"$(nproc)" -n 25 clang-format --dry-run 2>&1 \
    | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
if [ -n "$report" ]; then
    printf 'format: not as .clang-format says: %s\n' $report
    echo "format: run: git ls-files '*.cpp' '*.h' | xargs clang-format -i"
    exit 1
fi
echo "format: every C++ file is formatted"
