#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, when
# they are missing, and creates the scripts' own Wine prefix once.
set -euo pipefail
source "$(dirname "$0")/wine_env.sh"

packages=(
    cmake make python3 clang lld mingw-w64 binutils-mingw-w64-x86-64 wine wine64
    googletest libcli11-dev nlohmann-json3-dev libpugixml-dev chromium poppler-utils
    libclang-rt-dev e2fsprogs
)

# A 93-byte 32-bit Linux program that exits 0: whether this kernel runs 32-bit
# programs at all (some virtual machines' kernels do not).
runs_32_bit() {
    local probe
    probe=$(mktemp)
    printf '\x7f\x45\x4c\x46\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x02\x00\x03\x00\x01\x00\x00\x00\x54\x80\x04\x08\x34\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x34\x00\x20\x00\x01\x00\x00\x00\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00\x80\x04\x08\x00\x80\x04\x08\x5d\x00\x00\x00\x5d\x00\x00\x00\x05\x00\x00\x00\x00\x10\x00\x00\x31\xdb\xb8\x01\x00\x00\x00\xcd\x80' > "$probe"
    chmod +x "$probe"
    local status=0
    "$probe" 2>/dev/null || status=1
    rm -f "$probe"
    return $status
}

# 32-bit Windows programs (the controller's refusal test starts one) need
# Debian's i386 architecture and wine32.
if runs_32_bit; then
    packages+=(wine32:i386)
    dpkg --print-foreign-architectures | grep -qx i386 || { dpkg --add-architecture i386 && apt-get update -qq; }
else
    echo "this kernel cannot run 32-bit programs: wine32 is left out (the 32-bit refusal test skips)"
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
    echo "installing: ${missing[*]}"
    apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${missing[@]}" >/dev/null
fi

# Parallel first starts of Wine fail: create the prefix before anything runs,
# and wait only for the server that this creation started.
if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "creating the scripts' Wine prefix in $WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    wine wineboot --init >/dev/null 2>&1 || true
    wineserver -w || true
fi
