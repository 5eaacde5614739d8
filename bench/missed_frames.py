#!/usr/bin/env python3
"""The report's missed-frame estimate against the stand-in game's truth log.
Each case runs the stand-in with the recorder, dumps the ring, runs
`frame_report --json` on the dump and compares the intervals the report counts
as holding missed frames with the frames no row shows. Prints one markdown row
per case. Usage: missed_frames.py BUILD_DIR SCRATCH_DIR REPORT SECONDS CASE...
where CASE is RATE, or RATE:uneven (every 12th frame lasts 1.5, 2 or 3 periods,
its largest stage taking the extra time)."""
import json, os, subprocess, sys

from stand_in import match_rows, record_stand_in

PHASES = ["--phases", "game,draw,gpu,cap", "--phase-frames", "250", "--mark-frames"]
UNEVEN = ["--long-frames", "12:1.5,2,3"]


def true_missed_by_line(rows, truth):
    """{CSV line: frames between this row's frame and the previous row's that no row shows}, for each row whose
    previous row is matched too; and the truth frames from the first matched row's to the last's."""
    matched = dict(match_rows(rows, truth))
    by_line = {}
    for r, j in matched.items():
        if r - 1 in matched:
            by_line[r + 2] = j - matched[r - 1] - 1  # line 1 is the header
    span = max(matched.values()) - min(matched.values()) + 1 if matched else 0
    return by_line, span, len(matched)


def ratio(part, whole):
    return f"{part / whole:.3f}" if whole else "n/a"


def measure(build, scratch, report, seconds, case):
    rate, _, kind = case.partition(":")
    frames = int(float(rate) * seconds)
    run_dir = os.path.join(scratch, case.replace(":", "_"))
    _, truth, rows = record_stand_in(build, run_dir, rate, frames, 5, frames - 2,
                                     PHASES + (UNEVEN if kind == "uneven" else []))
    health = json.loads(subprocess.run([report, "--json", os.path.join(run_dir, "frame_record.csv")], check=True,
                                       capture_output=True, text=True).stdout)["health"]
    true_by_line, span, seen = true_missed_by_line(rows, truth)
    true_missed = sum(true_by_line.values())
    flagged = {at["line"]: at["frames"] for at in health["missed_frames_at"]}
    estimated = health["missed_frames_est"]
    credited = sum(min(k, true_by_line.get(line, 0)) for line, k in flagged.items())
    truly_missed = sum(1 for line in flagged if true_by_line.get(line, 0) > 0)
    holding = sum(1 for k in true_by_line.values() if k > 0)
    notes = [f"{truly_missed} of {len(flagged)} flagged intervals hold a missed frame",
             f"{100 * holding / max(1, len(true_by_line)):.1f} % of all intervals do"]
    if health["polling_period_ms"] is not None:
        notes.append(f"polling period seen: {health['polling_period_ms']:.2f} ms")
    if kind == "uneven":
        notes.insert(0, "uneven: every 12th frame 1.5, 2 or 3 periods long")
    print(f"| {case} | {span} | {len(rows)} | {true_missed} | {estimated} | {ratio(credited, estimated)} "
          f"| {ratio(credited, true_missed)} | {'; '.join(notes)} |", flush=True)
    if seen < len(rows):
        print(f"missed_frames: {case}: {len(rows) - seen} of {len(rows)} rows matched no truth frame",
              file=sys.stderr)


def main():
    build, scratch, report, seconds = sys.argv[1], sys.argv[2], sys.argv[3], float(sys.argv[4])
    for case in sys.argv[5:]:
        measure(build, scratch, report, seconds, case)


main()
