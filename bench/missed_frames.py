#!/usr/bin/env python3
"""The report's missed frames against the stand-in game's truth log.
Each case runs the stand-in with the recorder, dumps the ring, runs
`frame_report --json` on the dump and compares (1) the intervals the report
counts as holding missed frames with the frames no row shows, and (2) the
report's figures over the game's frames (corrected) and over the recorded
intervals (uncorrected) with the same figures of the truth log's frames over
the span the capture covers. Every case runs once on the machine as it is and
then once more under LOAD busy processes of this script's own (none when LOAD
is 0). Prints markdown rows: "PR |..." for the estimate's precision and
recall, "FIG |..." for the figures, "SUM ..." for a count of which is truer.
Usage: missed_frames.py BUILD_DIR SCRATCH_DIR REPORT SECONDS LOAD CASE...
where CASE is RATE, or RATE:uneven (every 12th frame lasts 1.5, 2 or 3 periods,
its largest stage taking the extra time)."""
import json, os, signal, subprocess, sys, threading

from stand_in import match_rows, record_stand_in

PHASES = ["--phases", "game,draw,gpu,cap", "--phase-frames", "250", "--mark-frames"]
UNEVEN = ["--long-frames", "12:1.5,2,3"]


def true_missed_by_line(matched):
    """{CSV line: frames between this row's frame and the previous row's that no row shows}, for each row whose
    previous row is matched too; and the truth frames from the first matched row's to the last's."""
    by_line = {}
    for r, j in matched.items():
        if r - 1 in matched:
            by_line[r + 2] = j - matched[r - 1] - 1  # line 1 is the header
    span = max(matched.values()) - min(matched.values()) + 1 if matched else 0
    return by_line, span


def ratio(part, whole):
    return f"{part / whole:.3f}" if whole else "n/a"


# The figures, defined as report/README.md defines them.
def percentile(sorted_values, p):
    """R-7: linear interpolation between closest ranks."""
    h = (len(sorted_values) - 1) * p / 100
    k = int(h)
    if k + 1 >= len(sorted_values):
        return sorted_values[-1]
    return sorted_values[k] + (h - k) * (sorted_values[k + 1] - sorted_values[k])


def figures(frame_times_ms):
    """Average FPS, P99 frame time, 1 % low FPS (the average kind: 1000 / mean of the frames at or above P99) and
    the longest frame, of a list of frame times in ms."""
    s = sorted(frame_times_ms)
    p99 = percentile(s, 99)
    worst = [x for x in s if x >= p99]
    return {"average": 1000 * len(s) / sum(s), "p99": p99, "low": 1000 * len(worst) / sum(worst), "max": s[-1]}


def report_figures(metrics):
    return {"average": metrics["fps"]["average"], "p99": metrics["frame_time_ms"]["p99"],
            "low": metrics["fps"]["low_1pct_avg"], "max": metrics["frame_time_ms"]["max"]}


def truth_frame_times(truth, freq, first, last):
    """The truth log's frame times (ms between one frame's stamp and the previous one's) of the frames after truth
    index first up to last: those the capture's intervals from first's row to last's cover."""
    return [(truth[j][1] - truth[j - 1][1]) * 1000 / freq for j in range(first + 1, last + 1)]


def covered_span(matched, first_row):
    """(first, last) truth indices the capture's kept intervals run between: from the row its first kept interval
    starts at (or the first matched row after it) to the last matched row."""
    rows = sorted(r for r in matched if r >= first_row)
    return matched[rows[0]], matched[rows[-1]]


def stalled_intervals(flagged_lines, matched, truth, freq):
    """How many of the flagged intervals that hold a missed frame have one truth frame that took more than two thirds
    of the interval: the game itself stalled and then caught up with frames too quick for the polls, rather than
    the recorder missing evenly paced frames."""
    count = 0
    for line in flagged_lines:
        r = line - 2
        if r in matched and r - 1 in matched:
            times = truth_frame_times(truth, freq, matched[r - 1], matched[r])
            count += len(times) > 1 and max(times) > 2 / 3 * sum(times)
    return count


def busy_load(n):
    """n busy processes at the default priority, each pinned to one core in turn; the caller stops them."""
    cores = sorted(os.sched_getaffinity(0))
    return [subprocess.Popen(["taskset", "-c", str(cores[i % len(cores)]), "nice", "-n", "0", "sh", "-c",
                              "while :; do :; done"]) for i in range(n)]


def stop(processes):
    for p in processes:
        p.terminate()
    for p in processes:
        p.wait()


class RunQueue:
    """The mean of the kernel's count of runnable tasks (procs_running), sampled every 50 ms while it runs."""

    def __enter__(self):
        self.samples, self.done = [], threading.Event()
        self.thread = threading.Thread(target=self._sample)
        self.thread.start()
        return self

    def _sample(self):
        while not self.done.wait(0.05):
            for line in open("/proc/stat"):
                if line.startswith("procs_running"):
                    self.samples.append(int(line.split()[1]))

    def __exit__(self, *_):
        self.done.set()
        self.thread.join()

    def mean(self):
        return sum(self.samples) / len(self.samples) if self.samples else float("nan")


FIGURES = [("average", "average FPS", "%.1f", "fps"), ("p99", "P99 ms", "%.2f", "ms"),
           ("low", "1 % low FPS (average)", "%.1f", "fps"), ("max", "max ms", "%.2f", "ms")]


def within_goal(key, value, truth, period_ms):
    """Average FPS within 2 % of the truth's; P99, max and the 1 % low (as a frame time) within one polling period."""
    if key == "average":
        return abs(value - truth) <= 0.02 * truth
    if key == "low":
        value, truth = 1000 / value, 1000 / truth
    return abs(value - truth) <= period_ms


def signed(fmt, x):
    return ("+" if x >= 0 else "−") + fmt % abs(x)


def measure(build, scratch, report, seconds, case, machine, tally):
    rate, _, kind = case.partition(":")
    frames = int(float(rate) * seconds)
    run_dir = os.path.join(scratch, f"{case.replace(':', '_')}_{machine.split()[0]}")
    with RunQueue() as queue:
        freq, truth, rows = record_stand_in(build, run_dir, rate, frames, 5, frames - 2,
                                            PHASES + (UNEVEN if kind == "uneven" else []))
    load = f"{open('/proc/loadavg').read().split()[0]}; {queue.mean():.1f}"
    result = json.loads(subprocess.run([report, "--json", os.path.join(run_dir, "frame_record.csv")], check=True,
                                       capture_output=True, text=True).stdout)
    health = result["health"]
    matched = dict(match_rows(rows, truth))
    if len(matched) < len(rows):
        print(f"missed_frames: {case}: {len(rows) - len(matched)} of {len(rows)} rows matched no truth frame",
              file=sys.stderr)

    true_by_line, span = true_missed_by_line(matched)
    true_missed = sum(true_by_line.values())
    flagged = {at["line"]: at["frames"] for at in health["missed_frames_at"]}
    estimated = health["missed_frames_est"]
    credited = sum(min(k, true_by_line.get(line, 0)) for line, k in flagged.items())
    truly_missed = sum(1 for line in flagged if true_by_line.get(line, 0) > 0)
    holding = sum(1 for k in true_by_line.values() if k > 0)
    notes = [f"{truly_missed} of {len(flagged)} flagged intervals hold a missed frame",
             f"{100 * holding / max(1, len(true_by_line)):.1f} % of all intervals do"]
    stalls = stalled_intervals(flagged, matched, truth, freq)
    if stalls:
        notes.append(f"in {stalls} of them one frame of the game's took more than two thirds of the time")
    if health["polling_period_ms"] is not None:
        notes.append(f"polling period seen: {health['polling_period_ms']:.2f} ms")
    print(f"PR | {case} | {machine} | {load} | {span} | {len(rows)} | {true_missed} | {estimated} "
          f"| {ratio(credited, estimated)} | {ratio(credited, true_missed)} | {'; '.join(notes)} |", flush=True)

    # The first row has no interval; a partial first interval left out moves the start one row on.
    first_row = 1 if health["partial_first_left_out"] else 0
    if len([r for r in matched if r >= first_row]) < 2:
        print(f"missed_frames: {case}: too few rows matched a truth frame to compare figures", file=sys.stderr)
        return
    first, last = covered_span(matched, first_row)
    true_figures = figures(truth_frame_times(truth, freq, first, last))
    corrected, uncorrected = report_figures(result["metrics"]), report_figures(result["metrics_uncorrected"])
    # The uncorrected figures are those of the recorded intervals: the same definitions over the rows must give them.
    recorded = figures([float(row.split(",")[1]) for row in rows[first_row + 1:]])
    if any(abs(recorded[k] - uncorrected[k]) > 1e-6 * max(1.0, abs(recorded[k])) for k in recorded):
        print(f"missed_frames: {case}: the figures of the rows {recorded} differ from the report's {uncorrected}",
              file=sys.stderr)
    period = health["polling_period_used_ms"]
    for i, (key, name, fmt, _) in enumerate(FIGURES):
        t, c, u = true_figures[key], corrected[key], uncorrected[key]
        closer = "same" if abs(abs(c - t) - abs(u - t)) < 0.005 else "corrected" if abs(c - t) < abs(u - t) \
            else "uncorrected"
        tally[key][closer] += 1
        goal = "met" if within_goal(key, c, t, period) else "missed"
        head = f"{case} | {machine} | {load}" if i == 0 else " | | "
        print(f"FIG | {head} | {name} | {fmt % t} | {fmt % c} | {fmt % u} | {signed(fmt, c - t)} "
              f"| {signed(fmt, u - t)} | {closer} | {goal} |", flush=True)


def main():
    build, scratch, report = sys.argv[1:4]
    seconds, load = float(sys.argv[4]), int(sys.argv[5])
    cases = sys.argv[6:]
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))  # so that the load below is stopped
    tally = {key: {"corrected": 0, "uncorrected": 0, "same": 0} for key, *_ in FIGURES}
    for case in cases:
        measure(build, scratch, report, seconds, case, "as found", tally)
    if load:
        processes = busy_load(load)
        try:
            for case in cases:
                measure(build, scratch, report, seconds, case, f"+{load} busy", tally)
        finally:
            stop(processes)
    for key, name, *_ in FIGURES:
        t = tally[key]
        print(f"SUM {name}: the corrected figure is nearer the truth in {t['corrected']} runs, the uncorrected one "
              f"in {t['uncorrected']}, both alike in {t['same']}")


main()
