#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang, AddressSanitizer and UndefinedBehaviorSanitizer in
# build-fuzz/ and runs them, in one of two ways:
#
#     scripts/fuzz.sh --fixed [NAME...]      # the reproducible round that scripts/test.sh runs
#     scripts/fuzz.sh SECONDS [NAME...]      # exploration from a random seed, SECONDS per target
#     scripts/fuzz.sh 300 json redaction
#
# Both first replay every committed seed (fuzz/corpus/<name>) and every kept regression input
# (fuzz/regressions/<name>) and name each one that fails. The fixed round then explores a fixed number
# of runs from a fixed seed, starting from the committed inputs alone, so that one commit gives the same
# answer and the same figures on every machine. Exploration starts from a seed of its own, printed
# first (FUZZ_SEED=N repeats that start), and also from what earlier explorations here learnt
# (build-fuzz/corpus/<name>); it runs for a time, so its figures differ from run to run.
#
# Prints one line per target and exits non-zero when anything was found. An input that exploration
# found is kept under build-fuzz/findings/<name>/ and also printed in base64, so that it outlives the
# build folder; `base64 -d >fuzz/regressions/<name>/<what-it-breaks>` turns it into a kept regression.
# Every finding's line is also written to build-fuzz/findings.txt, which holds the last run's only.
#
# Exit status: 0 when nothing was found, 1 when something was (findings.txt lists it), 2 on a wrong
# command line, 3 when the round could not run at all (the build failed, or the fixed round's folder
# could not be had); then the reason is printed and written to build-fuzz/not-run.txt, and
# findings.txt stays empty, for nothing was found.
set -euo pipefail
cd "$(dirname "$0")/.."
build=build-fuzz
# The fixed round: runs per target and the seed they start from. A change of either changes the
# figures that the round prints on every machine.
fixed_runs=4000
fixed_seed=1
# Targets whose decoder answers on a thread of its own: what a run covers depends on the scheduler, so
# one seed does not explore the same inputs twice. The fixed round only replays their committed inputs.
scheduled=(socket_framing)

usage() {
    echo "usage: scripts/fuzz.sh --fixed [NAME...] | SECONDS [NAME...]" >&2
    exit 2
}
mode=explore
seconds=3
if [ "${1:-}" = --fixed ]; then
    mode=fixed
    shift
elif [ $# -gt 0 ]; then
    [[ "$1" =~ ^[0-9]+$ ]] || usage
    seconds=$1
    shift
fi

mkdir -p "$build"
summary="$build/findings.txt"
not_run="$build/not-run.txt"
: >"$summary"
rm -f "$not_run"
# The round could not run: says why, and leaves the list of findings empty.
cannot_run() {
    echo "fuzz round not run: $1" | tee "$not_run" >&2
    exit 3
}

if [ $# -gt 0 ]; then
    targets=("$@")
else
    targets=()
    for source in fuzz/*.cpp; do
        name=$(basename "$source" .cpp)
        [ "$name" = FuzzSupport ] || targets+=("$name")
    done
fi

# In the fixed round every target explores in a folder of the same absolute path on every machine, from
# a copy of itself there, with its inputs reached through links of fixed names: its own path, its working
# folder and its arguments are then the same bytes whatever the clone's folder is called, and so is
# everything the process makes of them, its heap included. The folder is the account's own, named by
# its user id in ten digits so that its path has the same length for every account: one round at a
# time per account uses it, under the lock beside it, and one account's round never waits for another's.
account_folder=/tmp/voxidra-fuzz-$(printf '%010d' "$(id -u)")
fixed_folder=$account_folder/round
if [ "$mode" = fixed ]; then
    # Made private; one that was there already must be this account's own, private folder (not a link),
    # for the targets run from it and the lock in it would otherwise be another account's to change.
    # Looked at before the build, which a refused folder would waste.
    mkdir -m 0700 "$account_folder" 2>/dev/null || true
    if [ -L "$account_folder" ] || [ ! -d "$account_folder" ] || [ ! -O "$account_folder" ] ||
        [ "$(stat -c %a "$account_folder")" != 700 ]; then
        cannot_run "$account_folder is not a private folder of this account (mode 0700); remove it"
    fi
fi

# Only the targets asked for are built (a name without a source is reported below); the logs stay in the
# build folder, which is all that the round writes besides the temporary folder.
built=()
for name in "${targets[@]}"; do
    [ -f "fuzz/$name.cpp" ] && [ "$name" != FuzzSupport ] && built+=("fuzz_$name")
done
configure_log="$build/configure.log"
build_log="$build/build.log"
if ! CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DVOX_FUZZ=ON >"$configure_log" 2>&1 ||
    { [ ${#built[@]} -gt 0 ] &&
        ! cmake --build "$build" -j"${JOBS:-$(nproc)}" --target "${built[@]}" >"$build_log" 2>&1; }; then
    cat "$configure_log" "$build_log" 2>/dev/null | tail -40 >&2
    cannot_run "the fuzz build failed"
fi
rm -f "$configure_log" "$build_log"

# The scratch folders of the targets go below the build folder, and in the fixed round into the
# account's folder; either is absolute, as the targets' private user folders (made in them) must be: a
# relative one sent the key store to the home folder. Their HOME is set inside them (fuzz/FuzzSupport.cpp).
scratch="$PWD/$build/tmp"
mkdir -p "$scratch" "$build/logs"
# How the targets are started. The fuzzer learns from the values that the code compares, pointers
# among them, so in the fixed round every address must be the same on every run and in every clone:
# address randomisation is off, and the environment and the arguments, which lie on the stack, are
# the same few values and paths everywhere, those of the account's folder and relative ones. Qt's
# hashes are seeded at random in every process otherwise.
launch=(env "TMPDIR=$scratch" QT_HASH_SEED=0)
explore=("${launch[@]}")
if [ "$mode" = fixed ]; then
    seed=$fixed_seed
    echo "fuzz round: committed inputs replayed, then $fixed_runs runs per target from seed $seed"
    launch=(env -i "TMPDIR=$fixed_folder/tmp" QT_HASH_SEED=0)
    explore=(env -i "TMPDIR=$fixed_folder/tmp" "VOX_FUZZ_SCRATCH=$fixed_folder/scratch" QT_HASH_SEED=0)
    if setarch "$(uname -m)" -R true 2>/dev/null; then
        launch=(setarch "$(uname -m)" -R "${launch[@]}")
        explore=(setarch "$(uname -m)" -R "${explore[@]}")
    else
        echo "fuzz round: address randomisation cannot be turned off here, so the figures may vary" >&2
    fi
    if ! exec 9>"$account_folder/round.lock"; then
        cannot_run "the lock $account_folder/round.lock cannot be opened"
    fi
    if ! flock -w 1800 9; then
        cannot_run "another round of this account has held $account_folder/round.lock for 30 minutes"
    fi
    trap 'rm -rf "$fixed_folder"' EXIT
else
    seed=${FUZZ_SEED:-$(($(od -An -N4 -tu4 /dev/urandom) % 2147483646 + 1))}
    echo "fuzz exploration: ${seconds} s per target from seed $seed (FUZZ_SEED=$seed repeats this start)"
fi

# A decoder must answer any input within a second; the limit leaves room for the sanitizers on a
# loaded machine. Memory is capped at 2 GiB, far above what any real answer needs. Exploration makes
# inputs of up to 4 KiB, as libFuzzer does by itself for the committed inputs of that size; a longer
# kept input (a line whose cost once grew with the square of its length) is replayed whole, on its own
# and with ten seconds, which its linear cost under the sanitizers stays far below and a square's far
# above; exploring from it meets only its first 4 KiB.
limits=(-timeout=2 -rss_limit_mb=2048)
max_len=4096
long_limits=(-timeout=10 -rss_limit_mb=2048)

# The last figure libFuzzer printed after $1 in the log, or nothing.
last_figure() {
    { grep -o "$1 *[0-9]*" "$log" || true; } | tail -1 | sed 's/.*[: ]//'
}
# What a failed run found, from its log.
what_failed() {
    grep -m1 -E '==FINDING==|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|runtime error:' "$log" ||
        echo "exit status $1"
}
report() {
    echo "$1"
    echo "$1" >>"$summary"
}

failed=0
for name in "${targets[@]}"; do
    program="$build/bin/fuzz_$name"
    if [ ! -x "$program" ]; then
        report "$name: no such fuzz target"
        failed=1
        continue
    fi
    committed=()
    for folder in "fuzz/corpus/$name" "fuzz/regressions/$name"; do
        [ -d "$folder" ] && committed+=("$folder")
    done
    kept=()
    if [ ${#committed[@]} -gt 0 ]; then
        mapfile -t kept < <(find "${committed[@]}" -type f | LC_ALL=C sort)
    fi

    # Replay: every committed input once, all in one process; only when that fails, each on its own,
    # to name every input that fails. A long one is replayed on its own anyway.
    short=()
    long=()
    for input in "${kept[@]}"; do
        if [ "$(stat -c %s "$input")" -gt "$max_len" ]; then
            long+=("$input")
        else
            short+=("$input")
        fi
    done
    if [ "$mode" = fixed ]; then
        rm -rf "$fixed_folder"
        mkdir -p "$fixed_folder/tmp"
    fi
    log="$build/logs/$name.replay.log"
    broken=0
    alone=()
    together=0
    if [ ${#short[@]} -gt 0 ] && ! "${launch[@]}" "$program" "${limits[@]}" "${short[@]}" >"$log" 2>&1; then
        alone=("${short[@]}")
        together=1
    fi
    for input in "${alone[@]}" "${long[@]}"; do
        status=0
        if [ "$(stat -c %s "$input")" -gt "$max_len" ]; then
            "${launch[@]}" "$program" "${long_limits[@]}" "$input" >"$log" 2>&1 || status=$?
        else
            "${launch[@]}" "$program" "${limits[@]}" "$input" >"$log" 2>&1 || status=$?
        fi
        if [ "$status" -ne 0 ]; then
            kept_log="$build/logs/$name.$(basename "$input").log"
            cp "$log" "$kept_log"
            report "$name: 1 finding: committed input $input fails: $(what_failed "$status") (log $kept_log)"
            broken=$((broken + 1))
        fi
    done
    if [ "$together" -eq 1 ] && [ "$broken" -eq 0 ]; then
        report "$name: 1 finding: the committed inputs fail together but none alone (log $log)"
        broken=1
    fi
    if [ "$broken" -gt 0 ]; then
        # Exploring would only meet the same inputs again.
        failed=1
        continue
    fi

    if [ "$mode" = fixed ] && [[ " ${scheduled[*]} " == *" $name "* ]]; then
        echo "$name: ${#kept[@]} committed inputs replayed, 0 findings (not explored here: its coverage" \
            "depends on the scheduler; scripts/fuzz.sh SECONDS explores it)"
        continue
    fi

    # Exploration. New inputs go into the first folder: a fresh one in the fixed round, so that what an
    # earlier round learnt never changes this one's start.
    if [ "$mode" = fixed ]; then
        learnt="$build/round/$name"
        rm -rf "$learnt"
        run=(-runs="$fixed_runs")
    else
        learnt="$build/corpus/$name"
        run=(-max_total_time="$seconds")
    fi
    mkdir -p "$learnt" "$build/findings/$name"
    log="$build/logs/$name.log"
    status=0
    if [ "$mode" = fixed ]; then
        rm -rf "$fixed_folder"
        mkdir -p "$fixed_folder/tmp"
        cp "$program" "$fixed_folder/fuzz_$name"
        ln -s "$PWD/$learnt" "$fixed_folder/learnt"
        ln -s "$PWD/$build/findings/$name" "$fixed_folder/findings"
        inputs=(learnt)
        for folder in "${committed[@]}"; do
            link=$(basename "$(dirname "$folder")")
            ln -s "$PWD/$folder" "$fixed_folder/$link"
            inputs+=("$link")
        done
        (cd "$fixed_folder" && "${explore[@]}" "./fuzz_$name" "${run[@]}" -seed="$seed" -reload=0 \
            "${limits[@]}" -max_len="$max_len" -print_final_stats=1 -artifact_prefix=findings/ \
            "${inputs[@]}") >"$log" 2>&1 || status=$?
    else
        "${explore[@]}" "$program" "${run[@]}" -seed="$seed" -reload=0 "${limits[@]}" -max_len="$max_len" \
            -print_final_stats=1 -artifact_prefix="$build/findings/$name/" "$learnt" "${committed[@]}" \
            >"$log" 2>&1 || status=$?
    fi
    runs=$(last_figure 'stat::number_of_executed_units:')
    coverage=$(last_figure 'cov:')
    features=$(last_figure 'ft:')
    corpus=$(last_figure 'corp:')
    if [ "$status" -eq 0 ]; then
        echo "$name: ${#kept[@]} committed inputs replayed, ${runs:-0} runs, 0 findings" \
            "(coverage ${coverage:-0} edges, ${features:-0} features, ${corpus:-0} inputs)"
        continue
    fi
    failed=1
    input=$(sed -n 's/.*Test unit written to //p' "$log" | tail -1)
    # Written through the fixed folder's link in the fixed round.
    input=${input/#findings\//$build/findings/$name/}
    report "$name: ${runs:-0} runs, 1 finding: $(what_failed "$status") (input ${input:-not kept}, log $log)"
    if [ -n "$input" ] && [ -f "$input" ]; then
        report "$name: the input in base64: $(base64 -w0 "$input")"
    fi
done
exit "$failed"
