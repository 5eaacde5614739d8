#!/usr/bin/env python3
"""Recorder fidelity: the stand-in game at several frame rates with its
ground-truth log, recorded and dumped by the DLL. Prints one markdown row per
rate: capture share, median, P99 and largest interval error.
Usage: recorder_fidelity.py BUILD_DIR SCRATCH_DIR SECONDS RATE..."""
import os, sys

from stand_in import match_rows, pct, record_stand_in


def main():
    build, scratch, seconds, rates = sys.argv[1], sys.argv[2], float(sys.argv[3]), sys.argv[4:]
    for rate in rates:
        frames = int(float(rate) * seconds)
        first, last = 5, frames - 2  # record from frame 5, dump at the second-to-last frame
        freq, truth, rows = record_stand_in(build, os.path.join(scratch, f"fps{rate}"), rate, frames, first, last)
        matched = [(j, float(rows[r].split(",")[1])) for r, j in match_rows(rows, truth)]
        # Frames the recorder could see: those shown after it started, up to the dump.
        seen = [j for j, _ in matched]
        expected = last - truth[seen[0]][0] + 1 if seen else 0
        share = len(set(seen)) / expected if expected else 0.0
        errors = sorted(abs(interval - (truth[j][1] - truth[i][1]) * 1000 / freq)
                        for (i, _), (j, interval) in zip(matched, matched[1:]))
        print(f"| {rate} | {1000 / float(rate):.2f} | {len(set(seen))} / {expected} | {share * 100:.2f}% "
              f"| {pct(errors, 0.5):.3f} | {pct(errors, 0.99):.3f} | {max(errors):.3f} |", flush=True)


main()
