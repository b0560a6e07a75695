#!/usr/bin/env bash
# Installs what is missing, builds and runs every test. Tests labelled x11 need a real X server, so
# the whole suite runs inside one Xvfb session; the others pick the offscreen platform themselves.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
cd build
exec xvfb-run -a -s "-screen 0 1280x1024x24" ctest --output-on-failure -j"${JOBS:-$(nproc)}" "$@"
