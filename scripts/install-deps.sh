#!/usr/bin/env bash
# Installs every Debian package that building, testing, fuzzing, benchmarking and the demo need.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    qt6-base-dev qt6-base-dev-tools libgl-dev qt6-webengine-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libcurl4-openssl-dev libssl-dev zlib1g-dev
    libx11-dev libxtst-dev libxres-dev
    rapidjson-dev nlohmann-json3-dev curl
    openssl python3 xvfb xauth fonts-dejavu-core libfontconfig-dev openbox libnss3-tools git
    x11-xkb-utils xkb-data xterm x11-utils xdg-utils chromium
    libphonenumber-dev
    clang libclang-rt-14-dev clang-format
    unixodbc-dev unixodbc libsqliteodbc libsqlite3-dev postgresql odbc-postgresql
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update
$sudo apt-get install -y --no-install-recommends "${missing[@]}"
