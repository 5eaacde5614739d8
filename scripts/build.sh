#!/usr/bin/env bash
# Configures and builds the Windows binaries into build/.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-clang.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j 2
