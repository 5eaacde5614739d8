#!/usr/bin/env python3
"""Recorder fidelity: the stand-in game at several frame rates with its
ground-truth log, recorded and dumped by the DLL. Prints one markdown row per
rate: capture share, median, P99 and largest interval error.
Usage: recorder_fidelity.py BUILD_DIR SCRATCH_DIR SECONDS RATE..."""
import os, shutil, subprocess, sys

from stand_in import pct, read_truth, win_path


def main():
    build, scratch, seconds, rates = sys.argv[1], sys.argv[2], float(sys.argv[3]), sys.argv[4:]
    game = os.path.join(build, "host", "stand_in_game.exe")
    for rate in rates:
        frames = int(float(rate) * seconds)
        first, last = 5, frames - 2  # record from frame 5, dump at the second-to-last frame
        run_dir = os.path.join(scratch, f"fps{rate}")
        shutil.rmtree(run_dir, ignore_errors=True)
        os.makedirs(run_dir)
        dll = os.path.join(run_dir, "pellvar_frame_times.dll")
        shutil.copy(os.path.join(build, "pellvar_frame_times.dll"), dll)
        truth_path = os.path.join(run_dir, "truth.csv")
        base = [game, "--fps", rate, "--frames", str(frames), "--truth", win_path(truth_path)]
        subprocess.run(["wine"] + base + ["--dll", win_path(dll), "--call", f"{first}:record",
                                          "--call", f"{last}:record_dump"], check=True, stdout=subprocess.DEVNULL)
        freq, truth = read_truth(truth_path)
        rows = [line.split(",", 2) for line in open(os.path.join(run_dir, "frame_record.csv"), newline="").read()
                .split("\r\n")[1:] if line]
        # Match each row to its frame by the values, in order (they change every frame).
        matched, j = [], 0
        for clock, interval, rest in rows:
            while j < len(truth) and truth[j][2] != "," + rest:
                j += 1
            if j == len(truth):
                break
            matched.append((j, float(interval)))
        # Frames the recorder could see: those shown after it started, up to the dump.
        seen = [j for j, _ in matched]
        expected = last - truth[seen[0]][0] + 1 if seen else 0
        share = len(set(seen)) / expected if expected else 0.0
        errors = sorted(abs(interval - (truth[j][1] - truth[i][1]) * 1000 / freq)
                        for (i, _), (j, interval) in zip(matched, matched[1:]))
        print(f"| {rate} | {1000 / float(rate):.2f} | {len(set(seen))} / {expected} | {share * 100:.2f}% "
              f"| {pct(errors, 0.5):.3f} | {pct(errors, 0.99):.3f} | {max(errors):.3f} |", flush=True)


main()
