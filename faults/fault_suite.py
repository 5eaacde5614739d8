#!/usr/bin/env python3
"""Fault and load suite: the stand-in game, the controller and the DLL under Wine.

Host faults while sampling and recording, output faults, load, and bad input to
the tools. Every check that fails is listed; the figures go to --out as
Markdown. Exit status 1 when any check failed.
"""
import argparse
import os
import random
import shutil
import struct
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HEADER = "clock,frame,game,game_cp,draw,draw_cp,rhit,gpu"
SECONDS_PER_CYCLE = 1.0 / 3.0e9
RING = 65536


def winpath(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


class Suite:
    def __init__(self, build, short):
        self.build = build
        self.short = short
        self.failures = []
        self.figures = {"faults injected": 0, "faults survived": 0, "rows checked": 0, "rows lost": 0,
                        "race rows": 0, "mixed rows": 0}
        self.sections = []  # (title, [lines])
        self.games = []  # (exe name, process) of every game started, ended at the close if still running
        self.env = dict(os.environ, WINEDEBUG="-all", WINEDLLOVERRIDES="mscoree,mshtml=")
        self.scratch = tempfile.mkdtemp(prefix="fault_suite_")

    # --- running things -------------------------------------------------------
    def exe(self, relative):
        return os.path.join(self.build, relative)

    def run(self, exe, args, timeout=60, cwd=None):
        """Runs a Windows program to its end: (exit code, stdout, stderr)."""
        try:
            p = subprocess.run(["wine", exe] + args, env=self.env, cwd=cwd or self.scratch, capture_output=True,
                               timeout=timeout)
        except subprocess.TimeoutExpired:
            return -1, "", "timed out"
        return p.returncode, p.stdout.decode("utf-8", "replace"), p.stderr.decode("utf-8", "replace")

    def ctl(self, command, game_name, dll, *extra, timeout=60):
        # A game still starting up on a busy machine is not listed yet: retried,
        # unless every game of that name has ended.
        for _ in range(10):
            result = self.run(self.exe("controller/frame_times_ctl.exe"),
                              [command, "--name", game_name, "--dll", winpath(dll)] + list(extra), timeout=timeout)
            if "no process is named" not in result[2] or not self.running(game_name):
                break
            time.sleep(0.5)
        return result

    def running(self, game_name):
        return any(name == game_name and game.poll() is None for name, game in self.games)

    def keep_wine_up(self):
        """One idle Windows process for the whole run. Without it Wine's server
        shuts down each time the last game ends, and a game or controller started
        meanwhile takes seconds to start or meets a server on its way out (a
        controller then finds no game, or a game is left out of the process list)."""
        self.start_game(self.folder("keeper"), "wine_keeper.exe", ["--fps", "1", "--seconds", "0"])

    def start_game(self, folder, name, args):
        """The stand-in game copied in as `name` (so --name finds exactly it), started."""
        exe = os.path.join(folder, name)
        shutil.copy(self.exe("host/stand_in_game.exe"), exe)
        proc = subprocess.Popen(["wine", exe, "--quiet"] + args, env=self.env, cwd=folder,
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.games.append((name, proc))
        time.sleep(1.0)  # until the game is past its start-up
        return proc

    def folder(self, name):
        path = os.path.join(self.scratch, name)
        os.makedirs(path)
        shutil.copy(self.exe("pellvar_frame_times.dll"), path)
        return path

    def check(self, ok, what):
        if not ok:
            self.failures.append(what)
            print("FAIL:", what, flush=True)
        return ok

    def fault(self, survived, what):
        self.figures["faults injected"] += 1
        if self.check(survived, what):
            self.figures["faults survived"] += 1

    def section(self, title, lines):
        self.sections.append((title, lines))
        print("==", title, flush=True)
        for line in lines:
            print("  ", line, flush=True)

    # --- rows -----------------------------------------------------------------
    @staticmethod
    def frame_values(counts):
        """The six values of a row as the DLL prints them: float ms, two decimals."""
        ms_per_cycle = SECONDS_PER_CYCLE * 1000.0
        return "".join(",%.2f" % struct.unpack("f", struct.pack("f", c * ms_per_cycle))[0] for c in counts)

    @staticmethod
    def ramp_counts(n):
        def walk(base, step, span):
            return base + (n * step) % span
        return (walk(9000000, 7919, 6000000), walk(2000000, 104729, 1000003),
                walk(7000000, 15485863 % 5000011, 5000011), walk(1500000, 3571, 900001),
                walk(4000000, 27449, 3000017), walk(11000000, 65537, 7000003))

    def frame_map(self, frames):
        """values -> frame number for the ramp pattern's first `frames` frames."""
        return {self.frame_values(self.ramp_counts(n)): n for n in range(frames)}

    @staticmethod
    def parse_dump(path):
        """(header, [(clock, values)]) or None when a line is malformed."""
        with open(path, "rb") as f:
            data = f.read().decode("ascii", "replace")
        if not data.endswith("\r\n"):
            return None
        lines = data[:-2].split("\r\n")
        rows = []
        for line in lines[1:]:
            fields = line.split(",")
            if len(fields) != 8:
                return None
            rows.append((float(fields[0]), "," + ",".join(fields[2:])))
        return lines[0], rows

    def check_dump(self, path, frames_of, allowed, label, full_ring_race=True):
        """Header, rows real and in order. Returns the frame numbers of the rows.

        The documented race: a dump of a full ring reads its oldest slots while
        the recorder overwrites them, so the first rows may be newer frames or a
        mix of two. Those are counted as race rows, not failures."""
        parsed = self.parse_dump(path)
        if not self.check(parsed is not None, f"{label}: malformed frame_record.csv"):
            return []
        header, rows = parsed
        self.check(header == HEADER, f"{label}: header {header!r}")
        self.check(len(rows) <= RING, f"{label}: {len(rows)} rows, more than the ring holds")
        out = []
        race = 0
        mixed = 0
        for i, (_, values) in enumerate(rows):
            n = frames_of.get(values)
            head_of_full_ring = full_ring_race and len(rows) == RING and i < 64
            in_order = n is not None and (not out or n > out[-1])
            if not in_order and head_of_full_ring:
                race += 1
                continue
            if n is None and out and self.mixes_two_frames(values, out[-1]):
                mixed += 1
                continue
            if not self.check(n is not None, f"{label}: row {i + 1} is no frame of the game: {values}"):
                break
            if not self.check(in_order, f"{label}: row {i + 1} (frame {n}) out of order"):
                break
            if not self.check(allowed(n), f"{label}: row {i + 1} is frame {n}, taken while its fault was on"):
                break
            out.append(n)
        self.figures["rows checked"] += len(rows)
        self.figures["race rows"] += race
        self.figures["mixed rows"] += mixed
        return out

    def mixes_two_frames(self, values, previous):
        """The snapshot race the recorder accepts: it reads the game's figures
        without synchronisation, so a row may hold some figures of one frame and
        the rest of the next, both frames the game produced after the previous row."""
        got = values.split(",")[1:]
        for k in range(previous, previous + 16):
            a = self.frame_values(self.ramp_counts(k)).split(",")[1:]
            b = self.frame_values(self.ramp_counts(k + 1)).split(",")[1:]
            if all(g in (x, y) for g, x, y in zip(got, a, b)):
                return True
        return False

    def check_lost(self, previous, current, label):
        """Rows of the previous dump that the ring still held must be in this one."""
        if not previous or not current:
            return
        held = set(current)
        lost = [n for n in previous if n >= current[0] and n not in held]
        self.figures["rows lost"] += len(lost)
        self.check(not lost, f"{label}: {len(lost)} rows of the previous dump missing, e.g. frame {lost[:3]}")

    # --- host faults ----------------------------------------------------------
    def host_faults(self):
        seconds = 6 if self.short else 30
        fps, phase = 500, 100
        kinds = [
            ("counts' page unreadable, readable", ["--unreadable-every", str(phase)], lambda n: n // phase % 2 == 0, 2),
            ("RHI valid, null, invalid table", ["--rhi-every", str(phase)], lambda n: n // phase % 3 == 0, 3),
            ("seconds per cycle valid, 0, NaN", ["--seconds-per-cycle-every", str(phase)],
             lambda n: n // phase % 3 == 0, 3),
            ("GPU-time call raises every 3rd call", ["--gpu-fault", "raise", "--gpu-fault-every", "3"],
             lambda n: True, 0),
        ]
        lines = ["| fault | game run | controller calls failed | dumps | rows | fault switches | "
                 "valid phases with rows | flush lines |", "| --- | --- | --- | --- | --- | --- | --- | --- |"]
        total_frames = int((seconds + 4) * fps)
        frames_of = self.frame_map(total_frames)
        for i, (label, args, allowed, cycle) in enumerate(kinds):
            folder = self.folder(f"host{i}")
            dll = os.path.join(folder, "pellvar_frame_times.dll")
            name = f"host_fault_{i}.exe"
            game = self.start_game(folder, name, ["--fps", str(fps), "--seconds", str(seconds + 4)] + args)
            # No call starts in the game's last 3 s, so that none meets its end on a slow machine.
            game_end = time.time() + seconds + 4
            end = game_end - 4

            def time_left():
                return time.time() < game_end - 3 and game.poll() is None
            failed_calls, dumps, rows, flushes = 0, 0, 0, set()
            seen = set()
            previous = []
            rc, _, err = self.ctl("record", name, dll)
            failed_calls += rc != 0
            self.check(rc == 0, f"{label}: record: {err.strip()}")
            if game.poll() is not None:  # stderr is read only then: reading it blocks until the game ends
                self.check(False, f"{label}: the game is gone before the faults began "
                                  f"(exit {game.returncode}, {game.stderr.read().decode()[-300:]!r})")
            while time.time() < end and game.poll() is None:
                for _ in range(5):
                    if not time_left():
                        break
                    rc, _, err = self.ctl("sample", name, dll)
                    failed_calls += rc != 0
                    self.check(rc == 0, f"{label}: sample: {err.strip()}")
                if not time_left():
                    break
                rc, out, err = self.ctl("flush", name, dll)
                failed_calls += rc != 0
                self.check(rc == 0, f"{label}: flush: {err.strip()}")
                flushes.add(out.split(": ", 1)[-1].split(" ")[0] if rc == 0 else "failed")
                if not time_left():
                    break
                rc, out, err = self.ctl("dump", name, dll)
                failed_calls += rc != 0
                self.check(rc == 0, f"{label}: dump: {err.strip()}")
                if rc == 0:
                    dumps += 1
                    got = self.check_dump(os.path.join(folder, "frame_record.csv"), frames_of, allowed,
                                          f"{label}, dump {dumps}")
                    self.check_lost(previous, got, f"{label}, dump {dumps}")
                    previous = got
                    rows += len(got)
                    seen.update(got)
                time.sleep(0.3)
            game_rc = game.wait(timeout=60)
            self.check(game_rc == 0, f"{label}: the game ended with {game_rc}")
            self.check(failed_calls == 0, f"{label}: {failed_calls} controller calls failed")
            # A fault survived when the valid phase after it holds recorded frames again.
            first, last = (min(seen), max(seen)) if seen else (0, -1)
            switches = resumed = 0
            if cycle:
                for p in range(first // phase + 1, last // phase):
                    if p % cycle == 0:
                        switches += 1
                        back = any(n // phase == p for n in seen)
                        resumed += back
                        self.fault(back and game_rc == 0, f"{label}: no frames recorded in phase {p} after a fault")
            else:
                # Every 3rd GPU-time call raises: the DLL's calls that succeeded are
                # the rows and the samples taken, so at least half as many raised.
                self.fault(game_rc == 0 and rows > 0, f"{label}: no rows recorded")
            lines.append(f"| {label} | exit {game_rc} | {failed_calls} | {dumps} | {rows} | {switches} | "
                         f"{resumed} / {switches} | {', '.join(sorted(flushes))} |")
        self.section("Host faults while sampling and recording (controller calls, 500 fps, "
                     f"{seconds} s each, phases of {phase} frames)", lines)

    # --- output faults --------------------------------------------------------
    def files_under(self, top):
        return {os.path.join(d, f) for d, _, fs in os.walk(top) for f in fs}

    def hold(self, paths):
        # Retried: the game may have a file open for a moment itself.
        for _ in range(20):
            p = subprocess.Popen(["wine", self.exe("faults/hold_files.exe")] + [winpath(x) for x in paths],
                                 env=self.env, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
            if p.stdout.readline().decode().strip() == "held":
                return p, True
            p.wait()
        return p, False

    @staticmethod
    def release(p):
        p.stdin.close()
        p.wait(timeout=30)

    def output_faults(self):
        lines = []
        folder = self.folder("out")
        dll = os.path.join(folder, "pellvar_frame_times.dll")
        name = "output_faults.exe"
        game = self.start_game(folder, name, ["--fps", "200", "--seconds", "300"])
        txt, csv = os.path.join(folder, "frame_times.txt"), os.path.join(folder, "frame_record.csv")
        rc, _, err = self.ctl("record", name, dll)
        self.check(rc == 0, f"output faults: record: {err.strip()}")
        self.check(self.ctl("sample", name, dll)[0] == 0, "output faults: sample")

        def flush_and_dump_work(label):
            rc1, out1, _ = self.ctl("flush", name, dll)
            rc2, out2, _ = self.ctl("dump", name, dll)
            ok = rc1 == 0 and " ok " in out1 and rc2 == 0 and os.path.exists(csv)
            if ok:
                with open(csv, "rb") as f:
                    ok = f.readline() == (HEADER + "\r\n").encode()
            return self.check(ok, f"{label}: flush/dump after the fault cleared: {out1.strip()} {out2.strip()}")

        # 1. Both files held open without sharing, the controller driving.
        flush_and_dump_work("before holding")
        before = self.files_under(self.scratch)
        holder, held = self.hold([txt, csv])
        rc1, _, err1 = self.ctl("flush", name, dll)
        rc2, _, err2 = self.ctl("dump", name, dll)
        self.release(holder)
        alive = game.poll() is None
        self.check(held, "hold_files could not open the files")
        self.check(rc1 != 0 and err1.strip() and rc2 != 0 and err2.strip(),
                   "files held: the controller should refuse with a message")
        self.check(self.files_under(self.scratch) == before, "files held: something was written elsewhere")
        self.fault(alive and flush_and_dump_work("files held (controller)"), "files held (controller): not survived")
        lines.append(f"- Files held open without sharing, controller calls: flush exit {rc1} "
                     f"(`{err1.strip()}`), dump exit {rc2} (`{err2.strip()}`); game running: {alive}; "
                     "flush and dump after release: work.")

        # 2. Read-only folder. chmod first (root ignores it), then the immutable flag.
        os.remove(txt)
        os.remove(csv)
        os.chmod(folder, 0o555)
        rc, out, err = self.ctl("flush", name, dll)
        chmod_wrote = os.path.exists(txt)
        os.chmod(folder, 0o755)
        lines.append(f"- Folder mode 0555 (`chmod`): flush exit {rc}, file written anyway: {chmod_wrote} "
                     f"(running as uid {os.getuid()}; root ignores the mode).")
        for path in (txt, csv):
            if os.path.exists(path):
                os.remove(path)
        before = self.files_under(self.scratch)
        immutable = subprocess.run(["chattr", "+i", folder], capture_output=True).returncode == 0
        if immutable:
            rc1, _, err1 = self.ctl("flush", name, dll)
            rc2, _, err2 = self.ctl("dump", name, dll)
            after = self.files_under(self.scratch)
            subprocess.run(["chattr", "-i", folder], check=True)
            alive = game.poll() is None
            self.check(not os.path.exists(txt) and not os.path.exists(csv), "read-only folder: a file appeared")
            self.check(after == before, "read-only folder: something was written elsewhere")
            self.check(rc1 != 0 and err1.strip() and rc2 != 0 and err2.strip(),
                       "read-only folder: the controller should report that the DLL wrote nothing")
            self.fault(alive and flush_and_dump_work("read-only folder"), "read-only folder: not survived")
            lines.append(f"- Folder immutable (`chattr +i`, so no new file can be made even by root): flush exit "
                         f"{rc1} (`{err1.strip()}`), dump exit {rc2} (`{err2.strip()}`); nothing written anywhere; "
                         "game running; flush and dump after clearing: work.")
        else:
            lines.append("- Folder immutable: `chattr +i` is not available here; not provoked.")

        # 3. Files held while the game itself calls flush and dump every 20 frames.
        lines.append(self.held_in_game())

        # 4. A folder too long for the files: the DLL path fits 259 characters, the outputs do not.
        lines.append(self.long_folder(game, name, dll))
        game.kill()
        game.wait()
        self.section("Output faults", lines)

    def held_in_game(self):
        folder = self.folder("held_in_game")
        dll = winpath(os.path.join(folder, "pellvar_frame_times.dll"))
        txt, csv = os.path.join(folder, "frame_times.txt"), os.path.join(folder, "frame_record.csv")
        calls = ["--call", "10:record", "--call", "0-999:sample"]
        for k in range(50, 1000, 20):
            calls += ["--call", f"{k}:flush", "--call", f"{k}:record_dump"]
        game = self.start_game(folder, "held_in_game.exe", ["--fps", "100", "--frames", "1000", "--dll", dll] + calls)
        while not os.path.exists(csv) and game.poll() is None:
            time.sleep(0.1)
        time.sleep(0.5)
        before_files = self.files_under(self.scratch)
        holder, held = self.hold([txt, csv])
        start = [open(p, "rb").read() for p in (txt, csv)]
        time.sleep(2.0)  # ten flushes and dumps while held
        during = [open(p, "rb").read() for p in (txt, csv)]
        self.release(holder)
        time.sleep(1.0)
        after = [open(p, "rb").read() for p in (txt, csv)]
        rc = game.wait(timeout=60)
        unchanged = start == during
        rewritten = after[0] != during[0] and after[1] != during[1] and after[0].startswith(b"ok ")
        self.check(held, "in-game hold: hold_files could not open the files")
        self.check(self.files_under(self.scratch) == before_files, "in-game hold: something was written elsewhere")
        self.fault(rc == 0 and rewritten, f"in-game hold: game exit {rc}, rewritten after release {rewritten}")
        return (f"- Files held open without sharing while the game calls flush and dump itself every 20 frames: "
                f"files untouched while held: {unchanged}; game exit {rc}; rewritten after release: {rewritten}.")

    def long_folder(self, game, name, held_dll):
        # The DLL under a short name, so that its own path fits and its outputs do not.
        base = os.path.join(self.scratch, "long")
        room = 259 - len(winpath(base)) - len("\\x.dll")
        parts, left = [], room - 3  # outputs need 16 more than x.dll's 5 characters
        while left > 0:
            part = "d" * min(60, left - 1)
            parts.append(part)
            left -= len(part) + 1
        folder = os.path.join(base, *parts)
        os.makedirs(folder)
        dll = os.path.join(folder, "x.dll")
        shutil.copy(self.exe("pellvar_frame_times.dll"), dll)
        length = len(winpath(dll))
        before = self.files_under(self.scratch)
        results = [self.ctl(c, name, dll) for c in ("sample", "flush", "record", "dump")]
        after = self.files_under(self.scratch)
        alive = game.poll() is None
        self.check(after == before, f"long folder: files appeared: {sorted(after - before)[:3]}")
        # The controller refuses a DLL whose folder is too long for the DLL's own paths, before loading it.
        self.check(all(r[0] == 1 and "too long for the DLL" in r[2] for r in results),
                   f"long folder: every command should be refused: {[(r[0], r[2].strip()) for r in results]}")
        # Cleared: the DLL the game already holds, from its short folder (another file of the same name would be
        # refused while that one is loaded).
        rc, out, _ = self.ctl("flush", name, held_dll)
        self.fault(alive and rc == 0 and " ok " in out, f"long folder: not survived ({out.strip()})")
        return (f"- DLL path of {length} characters (outputs would be {length + 11}+): sample exit {results[0][0]}, "
                f"record exit {results[2][0]}, flush exit {results[1][0]} (`{results[1][2].strip()}`), dump exit "
                f"{results[3][0]}; nothing loaded or written anywhere; game running: {alive}; the DLL it holds, from its "
                f"short folder, then flushes: `{out.strip()}`.")

    # --- load -----------------------------------------------------------------
    def million_samples(self):
        calls = 100000 if self.short else 1000000
        per_frame = 10
        frames = calls // per_frame
        folder = self.folder("million")
        dll = winpath(os.path.join(folder, "pellvar_frame_times.dll"))
        args = ["--fps", "5000", "--frames", str(frames + 1), "--pattern", "constant", "--dll", dll]
        for _ in range(per_frame):
            args += ["--call", f"0-{frames - 1}:sample"]
        args += ["--call", f"{frames}:flush"]
        start = time.time()
        game = self.start_game(folder, "million.exe", args)
        rc = game.wait(timeout=900)
        took = time.time() - start
        line = open(os.path.join(folder, "frame_times.txt"), "rb").read().decode()
        want = f"ok {calls} 4.000 1.000 3.000 0.800 2.000 5.000\r\n"
        self.check(rc == 0 and line == want, f"{calls} samples: exit {rc}, line {line!r}")
        return f"- {calls} sample calls ({per_frame} per frame from the game's loop), one flush: `{line.strip()}` " \
               f"(exit {rc}, {took:.0f} s)."

    def long_recording(self):
        seconds = 20 if self.short else 600
        fps, every = 1000, 3
        folder = self.folder("recording")
        dll = os.path.join(folder, "pellvar_frame_times.dll")
        name = "recording.exe"
        frames_of = self.frame_map(int((seconds + 10) * fps))
        game = self.start_game(folder, name, ["--fps", str(fps), "--seconds", str(seconds + 5)])
        self.check(self.ctl("record", name, dll)[0] == 0, "recording: record")
        end = time.time() + seconds
        dumps, failed, full_dumps, previous = 0, 0, 0, []
        counts = []
        while time.time() < end and game.poll() is None:
            time.sleep(every)
            rc, out, err = self.ctl("dump", name, dll)
            if not self.check(rc == 0, f"recording: dump failed: {err.strip()}"):
                failed += 1
                continue
            dumps += 1
            got = self.check_dump(os.path.join(folder, "frame_record.csv"), frames_of, lambda n: True,
                                  f"recording, dump {dumps}")
            rows = int(out.rsplit(": ", 1)[-1].split()[0])
            counts.append(rows)
            full_dumps += rows == RING
            # Once full, the ring stays full; before, every dump holds all the earlier one did.
            if len(counts) > 1:
                self.check(rows >= min(counts[-2], RING), f"recording, dump {dumps}: {rows} rows after {counts[-2]}")
            self.check_lost(previous, got, f"recording, dump {dumps}")
            previous = got
        rc = game.wait(timeout=120)
        self.check(rc == 0, f"recording: the game ended with {rc}")
        return (f"- Recording at {fps} fps for {seconds} s, a dump every {every} s through the controller: {dumps} dumps "
                f"({full_dumps} of a full ring of {RING}), {failed} failed; each checked for header, rows real and in "
                f"order, and that the ring kept every row the previous dump held; game exit {rc}.")

    def many_controllers(self):
        folder = self.folder("many")
        dll = os.path.join(folder, "pellvar_frame_times.dll")
        name = "many.exe"
        game = self.start_game(folder, name, ["--fps", "500", "--seconds", "120", "--pattern", "constant"])
        ctl = self.exe("controller/frame_times_ctl.exe")
        base = ["--name", name, "--dll", winpath(dll)]
        jobs = [["measure", "--rate", "50", "--seconds", "2"] + base for _ in range(3)]
        jobs += [["capture", "--seconds", "2"] + base for _ in range(2)]
        jobs += [[c] + base for c in ("sample", "flush", "dump", "record") for _ in range(2)]
        procs = [subprocess.Popen(["wine", ctl] + j, env=self.env, cwd=self.scratch, stdout=subprocess.PIPE,
                                  stderr=subprocess.PIPE) for j in jobs]
        outs = []
        for p, j in zip(procs, jobs):
            out, err = p.communicate(timeout=300)
            outs.append((p.returncode, out.decode()))
            self.check(p.returncode == 0, f"controllers at once: {j[0]} exit {p.returncode}: "
                                          f"{err.decode().strip()[-300:]}")
        alive = game.poll() is None
        game.kill()
        game.wait()
        ok = sum(rc == 0 for rc, _ in outs)
        measures = [o for (rc, o), j in zip(outs, jobs) if j[0] == "measure"]
        exact = all(o.startswith("100 samples averaged") and "4.000 ms" in o for o in measures)
        self.check(ok == len(jobs) and alive and exact,
                   f"{len(jobs)} controllers at once: {ok} succeeded, game alive {alive}, measures exact {exact}")
        return (f"- {len(jobs)} controllers at once on one game (3 measure, 2 capture, 8 single calls): {ok} "
                f"succeeded; each measure averaged exactly its own 100 samples: {exact}; game running: {alive}.")

    def load(self):
        self.section("Load", [self.million_samples(), self.long_recording(), self.many_controllers()])

    # --- bad input ------------------------------------------------------------
    def controller_arguments(self):
        runs = 60 if self.short else 600
        rng = random.Random(1234)
        commands = ["sample", "flush", "record", "dump", "measure", "capture", "", "-", "--help", "samp1e", "x" * 300]
        options = ["--pid", "--name", "--dll", "--timeout", "--lock-timeout", "--rate", "--seconds", "--help", "-h",
                   "--", "--pid=", "--rate=1e308", "-x"]
        values = ["0", "-1", "nan", "inf", "1e400", "0.0", "99999999999999999999", "4294967295", "", " ", "\t",
                  "abc", "no_such_game.exe", "Z:\\no\\such.dll", "\\\\?\\" + "a" * 400, "é€", "3600.1", "0.05"]
        crashes = silent = 0
        exits = {}
        for _ in range(runs):
            args = [rng.choice(commands)] if rng.random() < 0.9 else []
            for _ in range(rng.randint(0, 6)):
                args.append(rng.choice(options))
                if rng.random() < 0.8:
                    args.append(rng.choice(values))
            # Never a live target: names that no process has, process ids far above Wine's.
            if rng.random() < 0.5:
                args += ["--name", "no_such_game_%d.exe" % rng.randint(0, 9999)]
            else:
                args += ["--pid", str(rng.randint(1 << 30, (1 << 32) - 1))]
            rc, out, err = self.run(self.exe("controller/frame_times_ctl.exe"), args, timeout=60)
            exits[rc] = exits.get(rc, 0) + 1
            # The controller exits 0, 1 or 2; anything else (an exception code's
            # low byte, abort's 3, a time-out's -1) is a crash.
            crashed = rc not in (0, 1, 2) or "nhandled" in err
            crashes += crashed
            quiet = rc != 0 and not err.strip()
            silent += quiet
            self.check(not crashed, f"controller args {args!r}: crashed ({rc}) {err[:200]}")
            self.check(not quiet, f"controller args {args!r}: exit {rc} without a message")
            lines = err.strip().splitlines()
            self.check(rc == 0 or crashed or (len(lines) == 1 and lines[0].startswith("frame_times_ctl: ")),
                       f"controller args {args!r}: exit {rc}, not one 'frame_times_ctl: ' line: {err[:300]!r}")
        shown = ", ".join(f"{k}: {v}" for k, v in sorted(exits.items()))
        return (f"- Controller option parsing, bounded random-argument run under Wine (the controller is a Windows "
                f"program): {runs} runs, exit codes {{{shown}}}, crashes {crashes}, rejections without a message "
                f"{silent}.")

    def csv_fuzz(self):
        seconds = 20 if self.short else 120
        rc = subprocess.run(["bash", os.path.join(ROOT, "fuzz", "run_fuzz.sh"), str(seconds),
                             os.path.join(self.scratch, "fuzz")], capture_output=True, text=True)
        tail = [l for l in rc.stderr.splitlines() if l.startswith("Done") or "ERROR" in l or "#" in l[:2]]
        self.check(rc.returncode == 0, "CSV reader fuzz: " + rc.stderr[-2000:])
        return (f"- The report tool's CSV reader under libFuzzer with AddressSanitizer (`fuzz/run_fuzz.sh`), "
                f"{seconds} s: exit {rc.returncode}; {tail[-1] if tail else ''}.")

    def bad_input(self):
        self.section("Bad input to the tools", [self.controller_arguments(), self.csv_fuzz()])

    # --- results --------------------------------------------------------------
    def write(self, path, took):
        f = self.figures
        with open(path, "w") as out:
            out.write("# Fault and load suite\n\n")
            out.write(f"Produced by `{'scripts/fault_suite.sh' if not self.short else 'the short CTest run'}` on "
                      f"{time.strftime('%Y-%m-%d')} in {took / 60:.1f} minutes, under "
                      f"{subprocess.run(['wine', '--version'], capture_output=True, text=True).stdout.strip()}.\n\n")
            out.write("| faults injected | faults survived | rows checked | rows lost | race rows | mixed rows | "
                      "checks failed |\n")
            out.write("| --- | --- | --- | --- | --- | --- | --- |\n")
            out.write(f"| {f['faults injected']} | {f['faults survived']} | {f['rows checked']} | {f['rows lost']} | "
                      f"{f['race rows']} | {f['mixed rows']} | {len(self.failures)} |\n\n")
            out.write("Rows checked: every row of every dump, each matched to a frame the game produced, in order, "
                      "never a frame taken while its fault was on. Rows lost: rows a dump held that the next dump "
                      "should still hold (its ring reaches back that far) but did not. Race rows: the first rows of a "
                      "full-ring dump that the recorder overwrote while the dump read them (the documented race); "
                      "counted, not failed. Mixed rows: rows whose figures each belong to one of two consecutive "
                      "frames the game produced after the row before: the recorder reads the game's figures "
                      "without synchronisation while the game writes the next frame (a documented limit of any "
                      "such reader); counted, not failed. A row that is neither is a failed check.\n\n")
            for title, lines in self.sections:
                out.write(f"## {title}\n\n" + "\n".join(lines) + "\n\n")
            if self.failures:
                out.write("## Failed checks\n\n" + "\n".join(f"- {x}" for x in self.failures[:50]) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--short", action="store_true", help="the CI version: seconds instead of minutes")
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--out", required=True, help="the results file (Markdown)")
    parser.add_argument("--only", help="run one part: host, output, load, input")
    args = parser.parse_args()
    suite = Suite(os.path.abspath(args.build), args.short)
    start = time.time()
    parts = {"host": suite.host_faults, "output": suite.output_faults, "load": suite.load, "input": suite.bad_input}
    try:
        suite.keep_wine_up()
        for key, part in parts.items():
            if not args.only or args.only == key:
                part()
    finally:
        for _, game in suite.games:
            if game.poll() is None:
                game.kill()
                game.wait()
        subprocess.run(["chattr", "-R", "-i", suite.scratch], capture_output=True)
        shutil.rmtree(suite.scratch, ignore_errors=True)
    suite.write(args.out, time.time() - start)
    f = suite.figures
    print(f"faults injected {f['faults injected']}, survived {f['faults survived']}, rows checked "
          f"{f['rows checked']}, rows lost {f['rows lost']}, race rows {f['race rows']}, "
          f"mixed rows {f['mixed rows']}, "
          f"failed checks {len(suite.failures)}")
    return 1 if suite.failures or f["rows lost"] else 0


if __name__ == "__main__":
    sys.exit(main())
