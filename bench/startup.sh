#!/usr/bin/env bash
# Start-up benchmark of the configuration tool, against the fake cloud (demo tenant) and the fake local
# service on loopback, under its own Xvfb. Each run times, from outside the program:
#   - from starting the program to its sign-in window being mapped and painted, and
#   - from pressing Enter in the filled-in sign-in window to the configuration window (which lists the
#     integrations before it is first shown) being mapped and painted,
# and the same two intervals for a minimal Qt Widgets program (the floor) in the same X session.
# Prints median and spread of every interval and the ratios of the medians (program / floor).
#
#   bench/startup.sh [--runs N] [--build DIR] [--no-build] [--timeout-ms N] [--settle-ms N]
#                    [--warmup N] [--keep]
set -euo pipefail
cd "$(dirname "$0")/.."

runs=10
build=build
do_build=1
timeout_ms=30000
settle_ms=300
warmup=1
keep=0
usage() {
    sed -n '/^#   bench/,/^$/p' "$0" | sed 's/^# \{0,3\}//' >&2
    exit 2
}
count() { [[ "$2" =~ ^[0-9]+$ ]] || { echo "startup.sh: $1 needs a number" >&2; exit 2; }; }
while [ $# -gt 0 ]; do
    case "$1" in
    --runs) count "$1" "${2-}"; runs=$2; shift 2 ;;
    --build) [ -n "${2-}" ] || usage; build=$2; shift 2 ;;
    --no-build) do_build=0; shift ;;
    --timeout-ms) count "$1" "${2-}"; timeout_ms=$2; shift 2 ;;
    --settle-ms) count "$1" "${2-}"; settle_ms=$2; shift 2 ;;
    --warmup) count "$1" "${2-}"; warmup=$2; shift 2 ;;
    --keep) keep=1; shift ;;
    *) usage ;;
    esac
done
[ "$runs" -ge 1 ] || { echo "startup.sh: --runs must be at least 1" >&2; exit 2; }
build=$(realpath "$build")
bin="$build/bin"

# The sign-in window's and the configuration window's title: the brand's application name.
readonly title="Tavrin Quibo Plus Configuration Tool"
readonly floor_title="Start-up floor"
readonly product="Tavrin"

if [ -z "${VOX_STARTUP_BENCH_INNER:-}" ]; then
    if [ "$do_build" -eq 1 ]; then
        scripts/install-deps.sh
        [ -f "$build/build.ninja" ] || cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
        cmake --build "$build" -j"$(nproc)" --target voxidra-config fake-cloud fake-local-service \
            vox-demo-prefill bench_startup_probe bench_floor_window
    fi
    for program in voxidra-config fake-cloud fake-local-service vox-demo-prefill bench_startup_probe \
        bench_floor_window; do
        [ -x "$bin/$program" ] || { echo "startup.sh: $bin/$program is missing (build it first)" >&2; exit 1; }
    done
    # A display of its own, the same for every run, whatever desktop the caller has.
    export VOX_STARTUP_BENCH_INNER=1
    inner=(--build "$build" --no-build --runs "$runs" --timeout-ms "$timeout_ms" --settle-ms "$settle_ms"
        --warmup "$warmup")
    [ "$keep" -eq 0 ] || inner+=(--keep)
    exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" "${inner[@]}"
fi
unset QT_QPA_PLATFORM

work=$(mktemp -d /tmp/voxidra-startup.XXXXXX)
chmod 700 "$work"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    if [ "$keep" -eq 1 ]; then echo "Logs kept in $work" >&2; else rm -rf "$work"; fi
}
trap cleanup EXIT

# The fake cloud prints its base address and its CA file on its first two lines; the rest of what it
# writes goes to the file too, so that nothing it prints can ever block it.
"$bin/fake-cloud" --demo >"$work/fake-cloud.log" 2>&1 </dev/null &
pids+=("$!")
for _ in $(seq 100); do
    [ "$(wc -l <"$work/fake-cloud.log")" -ge 2 ] && break
    kill -0 "${pids[0]}" 2>/dev/null || break
    sleep 0.05
done
base=$(sed -n 1p "$work/fake-cloud.log")
ca=$(sed -n 2p "$work/fake-cloud.log")
[[ "$base" == https://127.0.0.1:* ]] && [ -f "$ca" ] ||
    { echo "startup.sh: the fake cloud did not start:" >&2; cat "$work/fake-cloud.log" >&2; exit 1; }

"$bin/fake-local-service" --socket "$work/zolt.sock" --tool-socket "$work/tizzo.sock" \
    >"$work/local-service.log" 2>&1 </dev/null &
pids+=("$!")

cat >"$work/program.conf" <<CONF
SignInApiBase=${base}signin/
HttpsCaFile=$ca
ToolSocket=$work/tizzo.sock
ServiceSocket=$work/zolt.sock
CONF

# Every run starts from fresh per-user folders (no instance running, the demo account filled in), as
# a user's first start of the day would, apart from the file cache.
prepare_home() {
    local home=$1
    mkdir -p "$home/config" "$home/data" "$home/run"
    chmod 700 "$home" "$home/run"
    export XDG_CONFIG_HOME="$home/config" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run"
}

probe() { # name home -- command...
    local name=$1 home=$2 window_title=$3
    shift 3
    local line status=0
    line=$("$bin/bench_startup_probe" --title "$window_title" --key Return --settle-ms "$settle_ms" \
        --timeout-ms "$timeout_ms" --log "$home/$name.log" -- "$@" 2>>"$home/probe.log") || status=$?
    [ "$status" -le 4 ] || line=""
    [ -n "$line" ] || line="shown_map_ms=failed shown_paint_ms=failed next_map_ms=failed next_paint_ms=failed"
    echo "$name $line"
}

one_run() { # index
    local home="$work/run$1"
    prepare_home "$home"
    probe floor "$home" "$floor_title" "$bin/bench_floor_window" "$floor_title"
    "$bin/vox-demo-prefill" "$product" demo@voxidra.example demo
    probe program "$home" "$title" "$bin/voxidra-config" "settings=$work/program.conf"
}

echo "Start-up benchmark: $runs runs (after $warmup warm-up), settle ${settle_ms} ms before Enter," \
    "time-out ${timeout_ms} ms per interval, fake cloud at $base"
for i in $(seq "$warmup"); do one_run "warmup$i" >/dev/null; done
results="$work/results.txt"
: >"$results"
for i in $(seq "$runs"); do
    one_run "$i" | tee -a "$results" | sed "s/^/run $i: /"
done

# Median, quartiles and range of every interval; a time-out is counted, never averaged in.
awk '
function sorted_values(key,   n, i, j, t) {
    n = count[key]
    for (i = 1; i <= n; i++) v[i] = values[key, i]
    for (i = 2; i <= n; i++) { t = v[i]; for (j = i - 1; j >= 1 && v[j] > t; j--) v[j + 1] = v[j]; v[j + 1] = t }
    return n
}
function quantile(n, q,   h, l) {
    h = (n - 1) * q + 1; l = int(h)
    return l >= n ? v[n] : v[l] + (h - l) * (v[l + 1] - v[l])
}
{
    for (f = 2; f <= NF; f++) {
        split($f, kv, "="); key = $1 " " kv[1]
        if (kv[2] ~ /^[0-9.]+$/) { values[key, ++count[key]] = kv[2] } else if (kv[2] != "-") { missed[key]++ }
    }
}
function row(label, key,   n) {
    n = sorted_values(key)
    if (n == 0 && !missed[key]) { printf "  %-52s  not measured\n", label; return "" }
    if (n == 0) { printf "  %-52s  no run completed (%d timed out or failed)\n", label, missed[key]; return "" }
    median[key] = quantile(n, 0.5)
    printf "  %-52s %8.1f %8.1f %8.1f %8.1f %8.1f   %d", label, median[key], quantile(n, 0.25), quantile(n, 0.75), v[1], v[n], n
    if (missed[key]) printf " (+%d timed out or failed)", missed[key]
    printf "\n"
}
function ratio(label, a, b) {
    if ((a in median) && (b in median) && median[b] > 0) printf "  %-52s %8.1f x\n", label, median[a] / median[b]
    else printf "  %-52s %8s\n", label, "n/a"
}
END {
    printf "\n  %-52s %8s %8s %8s %8s %8s   %s\n", "interval (ms)", "median", "p25", "p75", "min", "max", "runs"
    row("program: start -> sign-in window painted", "program shown_paint_ms")
    row("floor:   start -> window painted", "floor shown_paint_ms")
    row("program: Enter -> configuration window painted", "program next_paint_ms")
    row("floor:   Enter -> second window painted", "floor next_paint_ms")
    row("program: start -> sign-in window mapped", "program shown_map_ms")
    row("floor:   start -> window mapped", "floor shown_map_ms")
    row("program: Enter -> configuration window mapped", "program next_map_ms")
    row("floor:   Enter -> second window mapped", "floor next_map_ms")
    printf "\n  ratios of the medians, program / floor\n"
    ratio("start -> window painted", "program shown_paint_ms", "floor shown_paint_ms")
    ratio("Enter -> next window painted", "program next_paint_ms", "floor next_paint_ms")
    ratio("start -> window mapped", "program shown_map_ms", "floor shown_map_ms")
    ratio("Enter -> next window mapped", "program next_map_ms", "floor next_map_ms")
    late = missed["program next_paint_ms"] > missed["program next_map_ms"] ? missed["program next_paint_ms"] : missed["program next_map_ms"]
    if (late)
        printf "\n  In %d of %d runs the configuration window was not shown within %d ms after Enter (logs: --keep).\n", late, NR / 2, timeout
}' timeout="$timeout_ms" "$results"
