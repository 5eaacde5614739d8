#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, when
# they are missing, and prepares the Wine prefix once.
set -euo pipefail

packages=(
    cmake make python3 clang lld mingw-w64 binutils-mingw-w64-x86-64 wine wine64
    googletest libcli11-dev nlohmann-json3-dev libpugixml-dev
    libclang-rt-dev e2fsprogs
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi

export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Parallel first starts of Wine fail: create the prefix before anything runs.
if [ ! -f "${WINEPREFIX:-$HOME/.wine}/system.reg" ]; then
    echo "creating the Wine prefix"
    wineboot --init >/dev/null 2>&1 || true
fi
wineserver -w || true
