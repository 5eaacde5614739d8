#!/usr/bin/env python3
"""Recorder fidelity: the stand-in game at several frame rates with its
ground-truth log, recorded and dumped by the DLL. Prints one markdown row per
rate: capture share, median and P99 interval error, CPU per wall second.
Usage: recorder_fidelity.py BUILD_DIR SCRATCH_DIR SECONDS RATE..."""
import os, resource, shutil, struct, subprocess, sys, time


def win_path(p):
    return "Z:" + os.path.abspath(p).replace("/", "\\")


def wineserver_cpu():
    # Wine's waits and timers run through wineserver: its CPU belongs to the bill.
    total = 0.0
    for pid in os.listdir("/proc"):
        try:
            if pid.isdigit() and open(f"/proc/{pid}/comm").read().strip() == "wineserver":
                fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
                total += (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")
        except OSError:
            pass
    return total


def run(args):
    """Runs a Windows program; returns (wall s, CPU s of it and wineserver)."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    server = wineserver_cpu()
    start = time.monotonic()
    subprocess.run(["wine"] + args, check=True, stdout=subprocess.DEVNULL)
    wall = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime) + wineserver_cpu() - server
    return wall, cpu


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def read_truth(path):
    lines = open(path).read().splitlines()
    head = dict(kv.split("=") for kv in lines[0][2:].split())
    freq, ms_per_cycle = int(head["qpc_frequency"]), float(head["seconds_per_cycle"]) * 1000
    frames = []
    for line in lines[2:]:
        f = line.split(",")
        values = "".join(",%.2f" % f32(int(c) * ms_per_cycle) for c in f[2:])
        frames.append((int(f[0]), int(f[1]), values))
    return freq, frames


def pct(sorted_values, q):
    return sorted_values[min(len(sorted_values) - 1, int(q * (len(sorted_values) - 1) + 0.5))]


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
        wall_off, cpu_off = run(base)
        wall_on, cpu_on = run(base + ["--dll", win_path(dll), "--call", f"{first}:record",
                                      "--call", f"{last}:record_dump"])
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
        cpu_share = (cpu_on - cpu_off) / wall_on * 100
        print(f"| {rate} | {1000 / float(rate):.2f} | {len(set(seen))} / {expected} | {share * 100:.2f}% "
              f"| {pct(errors, 0.5):.3f} | {pct(errors, 0.99):.3f} | {max(errors):.3f} "
              f"| {cpu_off / wall_off * 100:.1f}% | {cpu_on / wall_on * 100:.1f}% | {cpu_share:+.1f}% |", flush=True)


main()
