#!/usr/bin/env python3
"""The capture command's cost: the stand-in game runs at a given rate with the
recorder's ring already full (65536 rows; every dump then writes all of them),
and frame_times_ctl captures for a while. Prints one markdown row per rate:
frames, dumps, the dump period the controller chose, the controller's CPU per
captured second (all of it, and from the capture's window opening to its
metadata being written: the steady cost a long capture or pass has, without
the program's start and end), and the game process's extra CPU per captured
second (the dumps run inside it) against the same time without a capture.
Usage: capture_cpu.py BUILD_DIR SCRATCH_DIR SECONDS RATE..."""
import glob, json, os, shutil, subprocess, sys, time

TICK = os.sysconf("SC_CLK_TCK")


def win_path(p):
    return "Z:" + os.path.abspath(p).replace("/", "\\")


def cpu_of(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


def ctl(build, *args):
    return subprocess.run(["wine", os.path.join(build, "controller", "frame_times_ctl.exe"), *args],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True)


def measure(build, scratch, seconds, fps):
    folder = os.path.join(scratch, f"fps{fps}")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    shutil.copy(os.path.join(build, "pellvar_frame_times.dll"), folder)
    name = f"capture_bench_{fps}.exe"
    shutil.copy(os.path.join(build, "host", "stand_in_game.exe"), os.path.join(folder, name))
    dll = win_path(os.path.join(folder, "pellvar_frame_times.dll"))
    game = subprocess.Popen(["wine", os.path.join(folder, name), "--fps", str(fps), "--seconds", "0", "--quiet"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    ring_rows = 0
    try:
        time.sleep(2)
        ctl(build, "record", "--name", name, "--dll", dll)
        # Fill the ring (the recorder keeps at most one frame per poll, about 1.2 ms under Wine),
        # or as far as two minutes (CAPTURE_BENCH_FILL_S) go at low rates or on a loaded machine.
        fill_end = time.monotonic() + float(os.environ.get("CAPTURE_BENCH_FILL_S", "120"))
        while True:
            ctl(build, "dump", "--name", name, "--dll", dll)
            with open(os.path.join(folder, "frame_record.csv"), "rb") as f:
                ring_rows = f.read().count(b"\n") - 1
            if ring_rows >= 65536 or time.monotonic() > fill_end:
                break
            time.sleep(5)
        before = cpu_of(game.pid)
        time.sleep(seconds)
        idle_game_cpu = cpu_of(game.pid) - before

        before = cpu_of(game.pid)
        start = time.monotonic()
        capture = subprocess.Popen(["wine", os.path.join(build, "controller", "frame_times_ctl.exe"), "capture",
                                    "--name", name, "--dll", dll, "--seconds", str(seconds), "--output",
                                    win_path(folder)], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        ctl_cpu = 0.0
        window_cpu = window_end_cpu = None  # when the capture's CSV, then its .json, appear
        while capture.poll() is None:
            try:
                ctl_cpu = cpu_of(capture.pid)  # the Wine process is the controller itself
            except OSError:
                pass
            if window_cpu is None and glob.glob(os.path.join(folder, "capture_bench_*.csv")):
                window_cpu = ctl_cpu
            if window_end_cpu is None and glob.glob(os.path.join(folder, "capture_bench_*.json")):
                window_end_cpu = ctl_cpu
            time.sleep(0.05)
        wall = time.monotonic() - start
        if window_cpu is None:
            window_cpu = 0.0
        if window_end_cpu is None:
            window_end_cpu = ctl_cpu
        game_cpu = cpu_of(game.pid) - before
    finally:
        game.kill()
        game.wait()
    ring_rows = min(ring_rows, 65536)
    [meta] = glob.glob(os.path.join(folder, "capture_bench_*.json"))
    m = json.load(open(meta))
    captured = m["capture"]["duration_s"]
    return (f"| {fps} | {ring_rows} | {m['capture']['frames']} | {captured:.1f} | {m['merge']['dumps']} | "
            f"{m['merge']['dump_period_s']:.3f} | {m['merge']['dump_interval_mean_s']:.3f} | "
            f"{1000 * ctl_cpu / captured:.1f} ms | {1000 * (window_end_cpu - window_cpu) / captured:.1f} ms | "
            f"{1000 * (game_cpu - idle_game_cpu * wall / seconds) / captured:.1f} ms |")


def main():
    build, scratch, seconds, rates = sys.argv[1], sys.argv[2], float(sys.argv[3]), sys.argv[4:]
    for fps in rates:
        print(measure(build, scratch, seconds, int(fps)))


if __name__ == "__main__":
    main()
