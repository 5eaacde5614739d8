#!/usr/bin/env python3
"""Recorder cost: the recorder thread's own CPU time per second of wall time,
read from its thread times by the kernel while the stand-in game runs at each
rate; and, apart, what Wine's server spends more meanwhile (it serves the
thread's timer waits; a Windows kernel does that work without a server).
Prints one markdown row per rate. Usage: recorder_cost.py BUILD SCRATCH SECONDS RATE..."""
import os, shutil, subprocess, sys, time

from stand_in import game_command, linux_pid, process_cpu_ns, thread_cpu_ns, threads, wineserver_pid, win_path

GOAL = 1.0  # per cent of one core


def waits(pid, tid):
    """The thread's voluntary context switches: each time it blocked (a timer wait, a reply from Wine's server)."""
    for line in open(f"/proc/{pid}/task/{tid}/status"):
        if line.startswith("voluntary_ctxt_switches"):
            return int(line.split()[1])
    return 0


def measure(build, run_dir, rate, seconds, record):
    """Over the measured window: recorder thread CPU %, its µs per wait, wineserver CPU %."""
    truth = os.path.join(run_dir, f"truth_{rate}_{int(record)}.csv")
    warm = 2.0
    extra = []
    if record:
        extra = ["--dll", win_path(os.path.join(run_dir, "pellvar_frame_times.dll")),
                 "--call", f"{int(float(rate) * warm / 2)}:record"]
    game = subprocess.Popen(game_command(build, rate, seconds + warm + 2, truth, extra), stdout=subprocess.DEVNULL)
    pid = linux_pid(truth.replace("/", "\\"))
    main_thread = pid
    time.sleep(warm)
    recorder = None
    if record:
        others = threads(pid) - {main_thread}
        if len(others) != 1:
            raise RuntimeError(f"expected the recorder as the game's one other thread, found {len(others)}")
        recorder = others.pop()
    server = wineserver_pid()
    rec0 = thread_cpu_ns(pid, recorder) if recorder else 0
    waits0 = waits(pid, recorder) if recorder else 0
    srv0 = process_cpu_ns(server) if server else None
    t0 = time.monotonic()
    time.sleep(seconds)
    rec1 = thread_cpu_ns(pid, recorder) if recorder else 0
    waits1 = waits(pid, recorder) if recorder else 0
    srv1 = process_cpu_ns(server) if server else None
    wall = time.monotonic() - t0
    game.wait()
    per_wait = (rec1 - rec0) / 1e3 / max(1, waits1 - waits0)
    server_share = (srv1 - srv0) / 1e9 / wall * 100 if srv0 is not None and srv1 is not None else None
    return (rec1 - rec0) / 1e9 / wall * 100, per_wait, (waits1 - waits0) / wall, server_share


def bare_wait_loop(build):
    """The same re-armed 500 µs wait with nothing else (bench_timer_period, no
    DLL): (CPU %, blocks per second, CPU per block in µs) of its one thread."""
    loop = subprocess.Popen(["wine", os.path.join(build, "bench", "bench_timer_period.exe")], stdout=subprocess.DEVNULL)
    end = time.monotonic() + 60
    pid = None
    while pid is None and time.monotonic() < end:
        for p in filter(str.isdigit, os.listdir("/proc")):
            try:
                if open(f"/proc/{p}/cmdline", "rb").read().split(b"\0")[0].endswith(b"bench_timer_period.exe"):
                    pid = int(p)
            except OSError:
                pass
    time.sleep(0.5)
    cpu0, waits0, t0 = thread_cpu_ns(pid, pid), waits(pid, pid), time.monotonic()
    time.sleep(1.0)
    cpu1, waits1, wall = thread_cpu_ns(pid, pid), waits(pid, pid), time.monotonic() - t0
    loop.wait()
    return (cpu1 - cpu0) / 1e9 / wall * 100, (waits1 - waits0) / wall, (cpu1 - cpu0) / 1e3 / max(1, waits1 - waits0)


def share(value, sign=""):
    return "n/a (Wine's server changed)" if value is None else f"{value:{sign}.2f}%"


def main():
    build, scratch, seconds, rates = sys.argv[1], sys.argv[2], float(sys.argv[3]), sys.argv[4:]
    run_dir = os.path.join(scratch, "recorder_cost")
    shutil.rmtree(run_dir, ignore_errors=True)
    os.makedirs(run_dir)
    shutil.copy(os.path.join(build, "pellvar_frame_times.dll"), run_dir)
    for rate in rates:
        server_off = measure(build, run_dir, rate, seconds, False)[3]
        thread, per_wait, rate_waits, server_on = measure(build, run_dir, rate, seconds, True)
        print(f"| {rate} | {thread:.3f}% | {GOAL:g}% | {'met' if thread <= GOAL else 'missed'} "
              f"| {rate_waits:.0f} | {per_wait:.1f} µs "
              f"| {share(server_off)} | {share(server_on)} "
              f"| {share(server_on - server_off if None not in (server_on, server_off) else None, '+')} |", flush=True)
    cpu, blocks, per_block = bare_wait_loop(build)
    print(f"| the same waits alone, no DLL (bench_timer_period) | {cpu:.3f}% | | | {blocks:.0f} | {per_block:.1f} µs "
          f"| | | |", flush=True)


main()
