#!/usr/bin/env bash
# Builds every test program and every program the tests start (the tool, the fakes, the key sink, the
# HTTPS library) with the sanitizers, in a build folder of their own, and runs the suite there as
# scripts/test.sh does: the whole suite inside one Xvfb session, the x11 programs on it and the others
# on the offscreen platform they pick themselves.
#
#     scripts/sanitize.sh            # AddressSanitizer and UndefinedBehaviorSanitizer, build-asan/
#     scripts/sanitize.sh --thread   # ThreadSanitizer over the thread, socket, HTTPS and OAuth programs,
#                                    # build-tsan/
#     scripts/sanitize.sh [--thread] NAME   # only the tests of the mode whose names match NAME
#
# Every process writes its reports into <build>/sanitizer-reports/, so that a report of a program a test
# started (a fake, the tool) is seen even when the test only looks at what the program answered. The
# command fails on any report, naming the program, the kind of report and its first frame in our own
# code, and on any test that failed. Reports inside libraries we do not build are suppressed by name in
# scripts/sanitize/*.supp, each entry with its reason; none of our code is suppressed there.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD

mode=address
if [ "${1:-}" = --thread ]; then
    mode=thread
    shift
fi
only=${1:-}
supp="$root/scripts/sanitize"

scripts/install-deps.sh
if [ "$mode" = address ]; then
    build=build-asan
    # Every kind of undefined behaviour ends the program at once, except a null pointer handed to a
    # function that takes none: Qt's own inline code does that (see ubsan.supp), so that kind is
    # reported and goes on, and only a report that is not suppressed by name fails the run.
    flags="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined -fsanitize-recover=nonnull-attribute"
    # clang, as the fuzz targets are built: its AddressSanitizer and UndefinedBehaviorSanitizer share
    # one runtime, so both write their reports where log_path says and both read their suppressions.
    cc=clang cxx=clang++ lines=-gline-tables-only
    # All of them: the window, wizard and page programs are where object lifetimes are hardest.
    selection='.'
else
    build=build-tsan
    flags="-fsanitize=thread -fno-omit-frame-pointer"
    # GCC's ThreadSanitizer, not clang's: Qt 6.4's QProcess starts a program with clone(CLONE_VM |
    # CLONE_VFORK | CLONE_PIDFD), and ThreadSanitizer's clone() handling then runs the child's bookkeeping
    # on the parent's memory. clang 14's parent stops at "CHECK failed: tsan_rtl.cpp:234
    # ((!thr->slot)) != (0)" (every test that starts the signing tool, openssl or a fake did); GCC 12's
    # goes on but blind (scripts/sanitize/tsan-clone-as-fork.c). GCC's runtime is a shared library, so
    # a library loaded before it can make such a clone() a fork(); clang's is linked into each program,
    # where none can.
    cc=gcc cxx=g++ lines=-g1
    # The programs whose threads share state with the main thread or with each other; the window,
    # wizard and page programs are single-threaded apart from what these serve them.
    selection='^test_core_(threads|pipes|https_.*|oauth)$|^test_tqhsx$'
fi

# Optimised a little and with line tables only: the reports name file and line, and the build of every
# program takes a third of the time a full debug build does.
flags="-O1 $lines $flags"
# A build folder made with the other compiler is made again.
if ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=.*/$cxx\$" "$build/CMakeCache.txt" 2>/dev/null; then
    rm -rf "$build"
fi
CC=$cc CXX=$cxx cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
    -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$build" -j"${JOBS:-$(nproc)}"

reports="$root/$build/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
common="log_path=$reports/report:log_exe_name=1:print_suppressions=0"
if [ "$mode" = address ]; then
    export ASAN_OPTIONS="$common:detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1:check_initialization_order=1"
    export LSAN_OPTIONS="$common:suppressions=$supp/lsan.supp"
    export UBSAN_OPTIONS="$common:suppressions=$supp/ubsan.supp:print_stacktrace=1"
else
    tsan="suppressions=$supp/tsan.supp:halt_on_error=0:second_deadlock_stack=1"
    export TSAN_OPTIONS="$common:$tsan"
    # A program that QProcess starts gets memory of its own (the file says why).
    gcc -shared -fPIC -O2 -Wall -Wextra -Werror -o "$build/tsan-clone-as-fork.so" "$supp/tsan-clone-as-fork.c" -ldl
    export LD_PRELOAD="$root/$build/tsan-clone-as-fork.so"
fi

# The tests chosen: the mode's selection, narrowed to those whose names match the argument.
tests() {
    (cd "$build" && ctest -N -R "$1" | sed -n 's/^ *Test *#[0-9]*: //p' | sort)
}
chosen=$(tests "$selection")
[ -n "$only" ] && chosen=$(comm -12 <(echo "$chosen") <(tests "$only"))
run() {
    local names=$1
    [ -n "$names" ] || return 0
    (cd "$build" && xvfb-run -a -s "-screen 0 1280x1024x24" \
        ctest --output-on-failure -j"${JOBS:-$(nproc)}" -R "^($(echo "$names" | paste -sd'|'))\$") || suite=$?
}

start=$SECONDS
suite=0
# Programs with options of their own (scripts/sanitize/asan-options) run apart, with them.
rest=$chosen
if [ "$mode" = address ]; then
    while read -r pattern options; do
        case "$pattern" in "" | "#"*) continue ;; esac
        ruled=$(comm -12 <(echo "$rest") <(tests "$pattern"))
        rest=$(comm -23 <(echo "$rest") <(echo "$ruled"))
        ASAN_OPTIONS="$ASAN_OPTIONS:$options" run "$ruled"
    done <"$supp/asan-options"
fi
run "$rest"
echo "The $mode sanitizer run took $((SECONDS - start)) s after the build."

# The check of the thread run itself: a program with races planted where Qt's event delivery calls our
# code (built only in this build) must give exactly those four reports. Fewer mean that the
# suppressions hide the handlers of queued calls and posted events, where the main thread takes our
# threads' results; more mean a race in the program's hand-over itself.
planted=0
if [ "$mode" = thread ]; then
    planted_reports="$root/$build/planted-race-reports"
    rm -rf "$planted_reports"
    mkdir -p "$planted_reports"
    TSAN_OPTIONS="log_path=$planted_reports/report:log_exe_name=1:print_suppressions=0:$tsan" \
        timeout 120 "$build/bin/tsan_planted_race" >/dev/null || true
    summaries=$(cat "$planted_reports"/* 2>/dev/null | grep -E '^SUMMARY: ' || true)
    count=$(echo -n "$summaries" | grep -c '' || true)
    expected="ReadInTheQueuedHandler ReadWhereThePostedEventIsDeleted ReadInTheQueuedSlot ReadWhereTheQueuedCallIsDeleted"
    missing=""
    for name in $expected; do
        echo "$summaries" | grep -q "data race .* in $name()" || missing="$missing $name"
    done
    if [ "$count" -eq 4 ] && [ -z "$missing" ]; then
        echo "The races planted where Qt's event delivery calls our code were reported:"
        echo "$summaries" | sed 's/^SUMMARY: /    /'
    else
        planted=1
        echo "PLANTED RACES: tests/core/threads/tsan_planted_race.cpp gave $count reports, not the four"
        echo "    planted (missing:${missing:- none}): a suppression hides races where Qt's event delivery calls"
        echo "    our code, or the program's hand-over races (reports in $planted_reports)"
        [ -n "$summaries" ] && echo "$summaries" | sed 's/^/    /'
    fi
fi

# One line per report: the program (from the file's name: report.<program>.<pid>), the report's own
# summary and the first frame in our own code.
found=0
for f in "$reports"/*; do
    [ -s "$f" ] || continue
    found=1
    name=$(basename "$f")
    program=${name#*.}
    program=${program%.*}
    summary=$(grep -m1 -E '^SUMMARY: ' "$f" || grep -m1 -E 'runtime error|ERROR: ' "$f" || echo "(no summary)")
    # Our frames carry a source line of a file outside the system's folders.
    frame=$(grep -E '^ *#[0-9]+ .* [^ ]*\.(cpp|h|c):[0-9]+' "$f" | grep -v -E ' /usr/| /build/|sanitizer' | head -n 1 ||
        true)
    [ -n "$frame" ] || frame=$(grep -E '^ *#[0-9]+ ' "$f" | grep -v -E 'interceptor|sanitizer|asan_|operator (new|delete)| in (malloc|calloc|realloc|free) ' |
        head -n 1 || true)
    [ -n "$frame" ] || frame="(no frame)"
    # A program that goes on after a report (ThreadSanitizer's, a recoverable kind) writes them all into
    # one file: the first is named, the others counted.
    count=$(grep -c -E '^SUMMARY: |runtime error: ' "$f" || true)
    more=""
    [ "${count:-0}" -gt 1 ] && more=" (and $((count - 1)) more reports in the file)"
    echo "REPORT $program: ${summary#SUMMARY: }$more"
    echo "    first frame of ours: $(echo "$frame" | sed -E 's/^ *//; s#'"$root"'/##')"
    echo "    whole report: $f"
done
if [ "$found" -ne 0 ]; then
    echo "The sanitizers reported the above."
    exit 1
fi
[ "$planted" -eq 0 ] || exit 1
[ "$suite" -eq 0 ] && echo "No sanitizer report."
exit "$suite"
