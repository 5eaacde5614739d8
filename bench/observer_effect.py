#!/usr/bin/env python3
"""Observer effect: the stand-in game's frame times from its own truth log,
without the DLL (several runs: their spread is the machine's run-to-run
noise), with the recorder running, with a streamed capture (frame_times_ctl
capture: the controller injects the DLL, records, and dumps about once a
second), and with the recorder plus a full dump called from outside every few
seconds (bench_dump_caller), whose calls are timed so that the frames they
overlap are known. Frames are taken from the same window of every run, after
the controller has started. Prints a markdown table and a line about the
frames that overlapped a dump.
Usage: observer_effect.py BUILD SCRATCH FPS SECONDS DUMP_EVERY_S BASELINE_RUNS"""
import os, shutil, statistics, subprocess, sys, time

from stand_in import game_command, pct, read_truth, win_path

WARM_S = 1.0  # the recorder starts here; the controller is started then too
FROM_S = 4.0  # frames from here on to a second before the end are compared


def intervals(truth_path, seconds):
    freq, frames = read_truth(truth_path)
    start = frames[0][1]
    keep = [i for i, f in enumerate(frames)
            if i > 0 and FROM_S * freq <= f[1] - start <= (float(seconds) - 1) * freq]
    ms = [(frames[i][1] - frames[i - 1][1]) * 1000 / freq for i in keep]
    ends = [frames[i][1] for i in keep]
    return freq, ms, ends


def stats(ms):
    s = sorted(ms)
    return statistics.fmean(ms), pct(s, 0.99), pct(s, 0.999), s[-1]


def main():
    build, scratch, fps, seconds, every, runs = sys.argv[1:7]
    run_dir = os.path.join(scratch, "observer")
    shutil.rmtree(run_dir, ignore_errors=True)
    os.makedirs(run_dir)
    dll = os.path.join(run_dir, "pellvar_frame_times.dll")
    shutil.copy(os.path.join(build, "pellvar_frame_times.dll"), dll)
    record = ["--dll", win_path(dll), "--call", f"{int(float(fps) * WARM_S / 2)}:record"]

    rows, baseline = [], []
    for r in range(int(runs)):
        truth = os.path.join(run_dir, f"none{r}.csv")
        subprocess.run(game_command(build, fps, seconds, truth), check=True, stdout=subprocess.DEVNULL)
        baseline.append(stats(intervals(truth, seconds)[1]))
        rows.append((f"without the DLL, run {r + 1}", baseline[-1]))
    truth = os.path.join(run_dir, "recorder.csv")
    subprocess.run(game_command(build, fps, seconds, truth, record), check=True, stdout=subprocess.DEVNULL)
    rows.append(("recorder running", stats(intervals(truth, seconds)[1])))

    truth = os.path.join(run_dir, "capture.csv")
    game = subprocess.Popen(game_command(build, fps, seconds, truth), stdout=subprocess.DEVNULL)
    time.sleep(WARM_S)
    subprocess.run(["wine", os.path.join(build, "controller", "frame_times_ctl.exe"), "capture", "--name",
                    "stand_in_game.exe", "--dll", win_path(dll), "--seconds", str(float(seconds) - WARM_S - 2),
                    "--output", win_path(os.path.join(run_dir, "captures"))],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    game.wait()
    rows.append(("streamed capture (frame_times_ctl capture)", stats(intervals(truth, seconds)[1])))

    truth = os.path.join(run_dir, "dumps.csv")
    count = int(float(seconds) / float(every)) - 1
    game = subprocess.Popen(game_command(build, fps, seconds, truth, record), stdout=subprocess.DEVNULL)
    caller = subprocess.run(["wine", os.path.join(build, "bench", "bench_dump_caller.exe"), "stand_in_game.exe",
                             win_path(dll), every, str(count)], check=True, capture_output=True, text=True)
    game.wait()
    freq, ms, ends = intervals(truth, seconds)
    rows.append((f"recorder, and a dump every {every} s from outside (timed)", stats(ms)))
    dumps = [tuple(map(int, line.split()[1:])) for line in caller.stdout.splitlines() if line.startswith("dump")]

    # Within the noise: no higher than the no-DLL runs' median plus their
    # spread (lower is no disturbance).
    limits = []
    for k in (1, 2):
        values = [b[k] for b in baseline]
        limits.append(statistics.median(values) + max(values) - min(values))
    print("| run | mean ms | P99 ms | P99.9 ms | max ms | P99 and P99.9 within the no-DLL noise |")
    print("| --- | --- | --- | --- | --- | --- |")
    for name, (mean, p99, p999, mx) in rows:
        within = p99 <= limits[0] and p999 <= limits[1]
        verdict = "(baseline)" if name.startswith("without") else ("met" if within else "missed")
        print(f"| {name} | {mean:.3f} | {p99:.3f} | {p999:.3f} | {mx:.3f} | {verdict} |")
    print()
    print(f"Within the noise means at most the no-DLL runs' median plus their spread: P99 up to {limits[0]:.3f} ms, "
          f"P99.9 up to {limits[1]:.3f} ms.")
    # A frame overlapped a dump when its interval (previous frame, this frame] meets the dump's call.
    worst_free = max(b[3] for b in baseline)
    overlapped = [m for m, end in zip(ms, ends) for start, stop in dumps if end - m * freq / 1000 < stop and end > start]
    durations = [(stop - start) * 1000 / freq for start, stop in dumps]
    delayed = sum(m > worst_free for m in overlapped)
    print(f"DUMPS {len(dumps)} calls, each {min(durations):.1f}–{max(durations):.1f} ms on the game's remote thread; "
          f"{len(overlapped)} frames overlapped one, longest {max(overlapped):.3f} ms; "
          f"{delayed} longer than the longest no-DLL frame ({worst_free:.3f} ms): "
          f"{'no frame delayed by a dump (met)' if delayed == 0 else 'missed'}")


main()
