#!/usr/bin/env bash
# Bench piece: the capture command's cost at 144 and 1000 fps, and the dump period it chose.
set -euo pipefail
capture=$(python3 bench/capture_cpu.py "$BENCH_BUILD" "$BENCH_SCRATCH" 10 144 1000)
echo
echo "## Capture (frame_times_ctl capture under Wine, 10 s per rate)"
echo
echo "The stand-in game with the recorder's ring filled first (all 65536 rows, or as many as two minutes give at"
echo "low rates), so that every dump writes and the controller reads a full ring. Controller CPU is the Wine"
echo "process of frame_times_ctl: all of it (the program's start, injection and summary included), and the steady"
echo "part from the capture's window opening to its .json being written, which is what a long capture or bench pass"
echo "costs per second. The game's extra CPU (the dumps run inside it) is its CPU during the capture minus the same"
echo "time without one, and is noisy."
echo
echo "| fps | ring rows | frames captured | captured s | dumps | dump period chosen s | dump interval observed s | controller CPU per captured s | of it steady, per captured s | game's extra CPU per captured s |"
echo "| --- | --- | --- | --- | --- | --- | --- | --- | --- | --- |"
echo "$capture"
echo
echo "Goal: in steady state at most 2 % of one core (20 ms per captured second) at 1000 fps with a full ring: the"
echo "controller reads only the dump's tail (the rows since its last dump, with room to spare) and the whole file only"
echo "when that tail does not reach back; and the dump period keeps the ring from wrapping between dumps (a quarter"
echo "of the ring at the observed rate, at most one second). Verdict: read the steady column at 1000 fps against 20 ms."
