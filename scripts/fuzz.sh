#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang, AddressSanitizer and UndefinedBehaviorSanitizer in
# build-fuzz/, and runs each for SECONDS (default 3) on its seeds (fuzz/corpus/<name>), its kept
# findings (fuzz/regressions/<name>) and what earlier runs here learnt (build-fuzz/corpus/<name>).
# Names after SECONDS run only those targets. Prints one line per target and exits non-zero when any
# target found something; the input that did it is kept under build-fuzz/findings/<name>/.
#
#     scripts/fuzz.sh 3                  # all targets, 3 seconds each
#     scripts/fuzz.sh 300 json redaction
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-3}
shift $(($# > 0 ? 1 : 0))
build=build-fuzz

if ! CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DVOX_FUZZ=ON >"$build.configure.log" 2>&1 ||
    ! cmake --build "$build" -j"${JOBS:-$(nproc)}" >"$build.build.log" 2>&1; then
    cat "$build.configure.log" "$build.build.log" 2>/dev/null | tail -40 >&2
    echo "fuzz build failed" >&2
    exit 1
fi
rm -f "$build.configure.log" "$build.build.log"

if [ $# -gt 0 ]; then
    targets=("$@")
else
    targets=()
    for source in fuzz/*.cpp; do
        name=$(basename "$source" .cpp)
        [ "$name" = FuzzSupport ] || targets+=("$name")
    done
fi

# The scratch folders of the targets go below the build folder, not in the shared /tmp.
export TMPDIR="$PWD/$build/tmp"
mkdir -p "$TMPDIR" "$build/logs"
# The last figure libFuzzer printed after $1 in the log, or nothing.
last_figure() {
    { grep -o "$1 *[0-9]*" "$log" || true; } | tail -1 | sed 's/.*[: ]//'
}

failed=0
for name in "${targets[@]}"; do
    program="$build/bin/fuzz_$name"
    if [ ! -x "$program" ]; then
        echo "$name: no such fuzz target"
        failed=1
        continue
    fi
    mkdir -p "$build/corpus/$name" "$build/findings/$name"
    inputs=("$build/corpus/$name")
    for folder in "fuzz/corpus/$name" "fuzz/regressions/$name"; do
        [ -d "$folder" ] && inputs+=("$folder")
    done
    log="$build/logs/$name.log"
    status=0
    # A decoder must answer any input within a second; the limit leaves room for the sanitizers on a
    # loaded machine. Memory is capped at 2 GiB, far above what any real answer needs.
    "$program" -max_total_time="$seconds" -timeout=2 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$build/findings/$name/" "${inputs[@]}" >"$log" 2>&1 || status=$?
    runs=$(last_figure 'stat::number_of_executed_units:')
    coverage=$(last_figure 'cov:')
    features=$(last_figure 'ft:')
    corpus=$(last_figure 'corp:')
    if [ "$status" -eq 0 ]; then
        echo "$name: ${runs:-0} runs, 0 findings (coverage ${coverage:-0} edges, ${features:-0} features, ${corpus:-0} inputs)"
        continue
    fi
    failed=1
    what=$(grep -m1 -E '==FINDING==|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:' "$log" ||
        echo "exit status $status")
    input=$(sed -n 's/.*Test unit written to //p' "$log" | tail -1)
    echo "$name: ${runs:-0} runs, 1 finding: ${what} (input ${input:-not kept}, log $log)"
done
exit "$failed"
