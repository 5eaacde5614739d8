"""What the benchmarks share about running the stand-in game under Wine: paths,
the game's Linux process and threads, and its ground-truth frame log."""
import os, shutil, struct, subprocess, time


def win_path(p):
    return "Z:" + os.path.abspath(p).replace("/", "\\")


def game_command(build, fps, seconds, truth, extra=()):
    return ["wine", os.path.join(build, "host", "stand_in_game.exe"), "--fps", str(fps), "--seconds", str(seconds),
            "--quiet", "--truth", win_path(truth), *extra]


def linux_pid(marker, timeout=60.0):
    """The Linux process running the stand-in whose command line holds marker
    (Wine's starter process, which waits for it, is left out)."""
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        for pid in filter(str.isdigit, os.listdir("/proc")):
            try:
                argv = open(f"/proc/{pid}/cmdline", "rb").read().split(b"\0")
            except OSError:
                continue
            if argv and argv[0].endswith(b"stand_in_game.exe") and marker.encode() in b" ".join(argv):
                return int(pid)
        time.sleep(0.05)
    raise RuntimeError(f"no stand-in game running with {marker}")


def thread_cpu_ns(pid, tid):
    """CPU time a thread has run, in ns, read by the kernel from outside it."""
    return int(open(f"/proc/{pid}/task/{tid}/schedstat").read().split()[0])


def process_cpu_ns(pid):
    """CPU time of a process's first thread in ns, or None once it has gone."""
    try:
        return int(open(f"/proc/{pid}/schedstat").read().split()[0])
    except OSError:
        return None


def threads(pid):
    return {int(t) for t in os.listdir(f"/proc/{pid}/task")}


def wineserver_pid():
    """This prefix's Wine server: the newest one, since one that is shutting
    down may still be there."""
    prefix = os.environ.get("WINEPREFIX", "").encode()
    newest = None
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if open(f"/proc/{pid}/comm").read().startswith("wineserver") and \
                    b"WINEPREFIX=" + prefix + b"\0" in open(f"/proc/{pid}/environ", "rb").read():
                started = int(open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()[19])
                if newest is None or started > newest[0]:
                    newest = (started, int(pid))
        except OSError:
            pass
    return newest[1] if newest else None


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def read_truth(path):
    """(performance-counter frequency, [(frame, qpc, values text as the dump writes them)])."""
    lines = open(path).read().splitlines()
    head = dict(kv.split("=") for kv in lines[0][2:].split())
    freq, ms_per_cycle = int(head["qpc_frequency"]), float(head["seconds_per_cycle"]) * 1000
    frames = []
    for line in lines[2:]:
        f = line.split(",")
        values = "".join(",%.2f" % f32(int(c) * ms_per_cycle) for c in f[2:8])  # a limiter may follow
        frames.append((int(f[0]), int(f[1]), values))
    return freq, frames


def pct(sorted_values, q):
    return sorted_values[min(len(sorted_values) - 1, int(q * (len(sorted_values) - 1) + 0.5))]


def record_stand_in(build, run_dir, rate, frames, first, last, extra=()):
    """Runs the stand-in at rate for frames frames with a fresh copy of the DLL, which records from frame first
    and dumps at frame last. (performance-counter frequency, truth frames, dump rows as text lines)."""
    shutil.rmtree(run_dir, ignore_errors=True)
    os.makedirs(run_dir)
    dll = os.path.join(run_dir, "pellvar_frame_times.dll")
    shutil.copy(os.path.join(build, "pellvar_frame_times.dll"), dll)
    truth_path = os.path.join(run_dir, "truth.csv")
    subprocess.run(["wine", os.path.join(build, "host", "stand_in_game.exe"), "--fps", str(rate), "--frames",
                    str(frames), "--truth", win_path(truth_path), *extra, "--dll", win_path(dll),
                    "--call", f"{first}:record", "--call", f"{last}:record_dump"], check=True,
                   stdout=subprocess.DEVNULL)
    freq, truth = read_truth(truth_path)
    rows = [line for line in open(os.path.join(run_dir, "frame_record.csv"), newline="").read()
            .split("\r\n")[1:] if line]
    return freq, truth, rows


def match_rows(rows, truth, reach=10000):
    """[(row index, truth index)]: each dump row matched, in order, to the next truth frame with the same values
    (they differ from frame to frame); a row with no such frame within reach frames is left unmatched."""
    matched, j = [], 0
    for r, row in enumerate(rows):
        values = "," + row.split(",", 2)[2]
        for k in range(j, min(len(truth), j + reach)):
            if truth[k][2] == values:
                matched.append((r, k))
                j = k + 1
                break
    return matched
