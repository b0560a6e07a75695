#!/usr/bin/env bash
# Installs what is missing, builds, starts the fake cloud (with its demo tenant) and the fake local
# service on loopback, and opens the tool configured for them with the demo account filled in:
# press "Sign in". Everything the demo writes lives in one temporary folder, removed at the end, so
# every start of the demo starts afresh.
#   scripts/demo.sh [--show-logs]
# --show-logs: the fake local service asks the tool to show its traffic-log window after sign-in.
set -euo pipefail
showLogs=()
for argument in "$@"; do
    case "$argument" in
        --show-logs) showLogs=(--show-logs) ;;
        *) echo "usage: scripts/demo.sh [--show-logs]" >&2; exit 2 ;;
    esac
done
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
bin="$PWD/build/bin"

demo=$(mktemp -d /tmp/voxidra-demo.XXXXXX)
chmod 700 "$demo"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$demo"
}
trap cleanup EXIT

export XDG_CONFIG_HOME="$demo/config" XDG_DATA_HOME="$demo/data" XDG_RUNTIME_DIR="$demo/run"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

# The fake cloud prints its base address and its CA file on its first two lines.
coproc CLOUD { exec "$bin/fake-cloud" --demo; }
pids+=("$CLOUD_PID")
read -r base <&"${CLOUD[0]}"
read -r ca <&"${CLOUD[0]}"

"$bin/fake-local-service" --protocol "${showLogs[@]}" --local-sources --product Tavrin --socket "$demo/zolt.sock" --tool-socket "$demo/tizzo.sock" >"$demo/local-service.log" 2>&1 &
pids+=("$!")

# A package database of the demo's own, in which the tool is installed: General information shows
# its version, as on a computer where the package was installed.
mkdir -p "$demo/dpkg/info" "$demo/dpkg/updates"
cat >"$demo/dpkg/status" <<STATUS
Package: voxidra-config
Status: install ok installed
Version: 2014.1.0
Maintainer: Voxidra <dev@voxidra.example>
Architecture: $(dpkg --print-architecture)
Description: Voxidra configuration tool (demo)

STATUS

cat >"$demo/program.conf" <<CONF
SignInApiBase=${base}signin/
HttpsCaFile=$ca
ToolSocket=$demo/tizzo.sock
ServiceSocket=$demo/zolt.sock
ToolPackage=voxidra-config
PackageDatabase=$demo/dpkg
CONF
"$bin/vox-demo-prefill" Tavrin demo@voxidra.example demo

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: starting the tool under Xvfb (set DISPLAY to see it on your desktop)." >&2
    exec_prefix=(xvfb-run -a -s "-screen 0 1280x1024x24")
else
    exec_prefix=()
fi
echo "Demo cloud at $base - sign in as demo@voxidra.example with the password demo."
"${exec_prefix[@]}" "$bin/voxidra-config" "settings=$demo/program.conf"
