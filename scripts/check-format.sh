#!/usr/bin/env bash
# Fails when a C++ file of the repository is not formatted as .clang-format says; names the files.
# In a git work tree the files are those git tracks; in a copy without one (an unpacked archive),
# every .cpp and .h outside the build folders.
# Fix with: git ls-files '*.cpp' '*.h' | xargs clang-format -i
set -euo pipefail
cd "$(dirname "$0")/.."
list_files() {
    if [ "$(git rev-parse --show-toplevel 2>/dev/null)" = "$(pwd -P)" ]; then
        git ls-files -z '*.cpp' '*.h'
    else
        find . \( -path './build*' -o -path './.git' \) -prune -o -type f \( -name '*.cpp' -o -name '*.h' \) \
            -print0
    fi
}
report=$(list_files | xargs -0 -r -P"$(nproc)" -n 25 clang-format --dry-run 2>&1 \
    | sed -n 's/^\([^:]*\):[0-9]*:[0-9]*: warning: code should be clang-formatted.*/\1/p' | sort -u)
if [ -n "$report" ]; then
    printf 'format: not as .clang-format says: %s\n' $report
    echo "format: run: git ls-files '*.cpp' '*.h' | xargs clang-format -i"
    exit 1
fi
echo "format: every C++ file is formatted"
