#!/usr/bin/env python3
"""`frame_report runs` over many full-ring captures (65536 rows each): time
against reading the same files' bytes once (cat, a process as well), best of
several interleaved runs, and the report's peak memory (maximum resident set).
Prints markdown table rows: runs, bytes, reading time, summarising time (wall
and CPU), their ratio, peak memory, verdict against 10x. Usage: many_runs_bench.py FRAME_REPORT SCRATCH [COUNT...]
(default counts 40 and 400)."""
import os, random, shutil, subprocess, sys, time

ROWS = 65536
DISTINCT = 40  # written with their own random frames; more runs are copies of these under other names


def capture_text(seed):
    rng = random.Random(seed)
    lines = ["clock,frame,game,game_cp,draw,draw_cp,rhit,gpu"]
    clock = 100.0 + seed
    base = 6.9 + 0.2 * rng.random()
    for i in range(ROWS):
        frame = 0.0 if i == 0 else max(0.5, rng.gauss(base, 0.6) + (rng.random() < 0.004) * rng.uniform(5, 40))
        clock += frame / 1000.0
        game, draw, gpu = frame * rng.uniform(0.5, 0.8), frame * rng.uniform(0.4, 0.7), frame * rng.uniform(0.7, 0.95)
        lines.append("%.4f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f,%.2f" % (clock, frame, game, game * 0.8, draw, draw * 0.8, 0.3, gpu))
    return "\r\n".join(lines) + "\r\n"


def make_runs(scratch, count):
    folder = os.path.join(scratch, "runs")
    os.makedirs(folder, exist_ok=True)
    paths = []
    for r in range(count):
        path = os.path.join(folder, "run_%03d.csv" % (r + 1))
        if not os.path.exists(path):
            if r < DISTINCT:
                with open(path, "w", newline="") as f:
                    f.write(capture_text(r))
            else:
                shutil.copyfile(paths[r % DISTINCT], path)
        paths.append(path)
    return paths


def timed(command):
    """Wall time, CPU time and peak resident memory (kB) of one child process."""
    start = time.perf_counter()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - start
    if status != 0:
        raise SystemExit("%s failed (%d)" % (command[0], status))
    return elapsed, usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def main():
    tool, scratch = sys.argv[1:3]
    counts = [int(c) for c in sys.argv[3:]] or [40, 400]
    paths = make_runs(scratch, max(counts))
    for count in counts:
        files = paths[:count]
        size = sum(os.path.getsize(p) for p in files)
        best_read = best_runs = best_cpu = float("inf")
        peak = 0
        for _ in range(3):
            best_read = min(best_read, timed(["cat", *files])[0])
            elapsed, cpu, rss = timed([tool, "runs", *files])
            best_runs, best_cpu = min(best_runs, elapsed), min(best_cpu, cpu)
            peak = max(peak, rss)
        ratio = best_runs / best_read
        print("| %d | %.0f MB | %.0f ms | %.0f ms | %.0f ms (%.1f ms a run) | %.1f | %.0f MB | %s |" % (
            count, size / 1e6, best_read * 1e3, best_runs * 1e3, best_cpu * 1e3, best_cpu * 1e3 / count, ratio,
            peak / 1024, "met" if ratio <= 10 else "missed"))


main()
