#!/usr/bin/env bash
# Installs what is missing, checks the formatting and the layers, builds, fuzzes every decoder for 3
# seconds and runs every test. Tests labelled x11 need a real X server, so the whole suite runs inside
# one Xvfb session; the others pick the offscreen platform themselves.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
# The house rules first: they take seconds and name the file at fault.
scripts/check-format.sh
scripts/check-layers.py
scripts/build.sh
# A short fuzzing round over every decoder (and every input that once found a fault) before the suite,
# so that the suite's summary stays the last thing printed.
scripts/fuzz.sh 3
cd build
exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j"${JOBS:-$(nproc)}" "$@"
