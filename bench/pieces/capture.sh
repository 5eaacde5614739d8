#!/usr/bin/env bash
# Bench piece: the capture command's cost at 144 and 1000 fps, and the dump period it chose.
set -euo pipefail
capture=$(python3 bench/capture_cpu.py "$BENCH_BUILD" "$BENCH_SCRATCH" 10 144 1000)
echo
echo "## Capture (frame_times_ctl capture under Wine, 10 s per rate)"
echo
echo "The stand-in game with the recorder's ring filled first (all 65536 rows, or as many as two minutes give at"
echo "low rates), so that every dump writes and the controller reads a full ring. Controller CPU is the Wine"
echo "process of frame_times_ctl; the game's extra CPU (the dumps run inside it) is its CPU during the capture"
echo "minus the same time without one, and is noisy."
echo
echo "| fps | ring rows | frames captured | captured s | dumps | dump period chosen s | dump interval observed s | controller CPU per captured s | game's extra CPU per captured s |"
echo "| --- | --- | --- | --- | --- | --- | --- | --- | --- |"
echo "$capture"
echo
echo "Goal: a capture costs the controller a few per cent of one core at most, and the dump period keeps the ring from"
echo "wrapping between dumps (a quarter of the ring at the observed rate, at most one second). Verdict: read the"
echo "controller column against 10 ms per captured second (1 %) to 50 ms (5 %)."
