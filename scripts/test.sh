#!/usr/bin/env bash
# Builds everything and runs every test: the Windows build under Wine, then
# the report tool built natively.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/prepare.sh show-build
status=0
(cd build && ctest --output-on-failure) || status=1

# The demo configures the same folder without tests; this run wants them.
cmake -S report -B build-report-native -DCMAKE_BUILD_TYPE=Release -DFRAME_REPORT_TESTS=ON >/dev/null
cmake --build build-report-native -j 2
(cd build-report-native && ctest --output-on-failure) || status=1

exit $status
