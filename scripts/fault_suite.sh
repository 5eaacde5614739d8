#!/usr/bin/env bash
# The full fault and load suite (about 16 minutes): host faults while sampling
# and recording, output faults, a million samples, ten minutes of recording at
# 1000 fps, several controllers at once, and bad input to the tools. Writes its
# figures to FAULTS.md; exits non-zero when a check failed.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/prepare.sh show-build
status=0
python3 faults/fault_suite.py --build build --out FAULTS.md "$@" || status=1
exit $status
