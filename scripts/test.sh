#!/usr/bin/env bash
# Installs what is missing, checks the formatting and the layers, builds, runs the fixed fuzz round and
# then every test. Tests labelled x11 need a real X server, so the whole suite runs inside one Xvfb
# session; the others pick the offscreen platform themselves.
#
# The fuzz round replays every committed seed and kept regression input and explores a fixed number of
# runs from a fixed seed, so one commit gives the same answer on every machine. Whatever it finds, the
# suite still runs; the command fails afterwards, naming each finding and where its input is kept.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# The house rules first: they take seconds and name the file at fault.
scripts/check-format.sh
scripts/check-layers.py
scripts/build.sh
fuzz=0
scripts/fuzz.sh --fixed || fuzz=$?
# The suite runs as a fresh user whose home lies in the build folder, made anew each run: what Qt, the
# window manager, Mesa and the browsers keep for a user (the file dialog's QtProject.conf, shader
# caches, openbox's log, certificate databases) goes there, never into the account's own home.
home="$PWD/build/test-home"
rm -rf "$home"
mkdir -p -m 700 "$home" "$home/config" "$home/cache" "$home/data" "$home/state"
suite=0
(cd build && HOME="$home" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
    XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j"${JOBS:-$(nproc)}" "$@") ||
    suite=$?
if [ "$fuzz" -eq 1 ]; then
    echo
    echo "The fuzz round found something (the suite above ran regardless):"
    sed 's/^/    /' build-fuzz/findings.txt
    exit 1
elif [ "$fuzz" -ne 0 ]; then
    # It found nothing, for it did not run; the command still fails, for nothing was checked.
    echo
    echo "The fuzz round did not run (the suite above ran regardless):"
    sed 's/^/    /' build-fuzz/not-run.txt 2>/dev/null || echo "    exit status $fuzz"
    exit 1
fi
exit "$suite"
