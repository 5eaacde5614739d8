#!/usr/bin/env bash
# Bench piece: frame_report runs over 40 and 400 full-ring captures against reading their bytes.
set -euo pipefail
rows=$(python3 bench/many_runs_bench.py "$BENCH_REPORT" "$BENCH_SCRATCH" 40 400)
echo
echo "## Many runs (frame_report runs, native)"
echo
echo "\`frame_report runs\` over full-ring captures (65536 rows of noisy frames each; 40 written with their own"
echo "random frames, the runs beyond 40 copies of them under other names), best of 3 interleaved runs, against"
echo "reading the same files' bytes once with \`cat\` (a process as well). Peak memory: the report's largest resident set."
echo
echo "| runs | bytes | read (cat) | summarise (wall) | summarise (CPU) | / reading the bytes | peak memory | goal 10x |"
echo "| --- | --- | --- | --- | --- | --- | --- | --- |"
echo "$rows"
