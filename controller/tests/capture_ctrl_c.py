#!/usr/bin/env python3
"""Ctrl+C during a capture, as a terminal sends it: Wine turns the SIGINT that
its loader process receives into the console's Ctrl+C event. The capture must
end cleanly (exit 0) with a complete file: every frame of the DLL's ring from
its first row to its last, and a .json that says Ctrl+C stopped it. Then
Ctrl+C during a bench pass's second run: the pass ends (exit 0) after that
run's file, set.json keeps the first run and lists the second as cut short,
and the game, which bench did not start, runs on."""
import glob
import json
import os
import signal
import subprocess
import sys
import tempfile
import time

wine, ctl, game, dll = sys.argv[1:5]


def windows(path):
    return "Z:" + path.replace("/", "\\")


def rows(path):
    with open(path, "rb") as f:
        lines = f.read().split(b"\r\n")
    assert lines[0] == b"clock,frame,game,game_cp,draw,draw_cp,rhit,gpu", path
    return [line.split(b",") for line in lines[1:] if line]


def wait_for(condition, seconds):
    end = time.time() + seconds
    while time.time() < end:
        if condition():
            return True
        time.sleep(0.1)
    return False


with tempfile.TemporaryDirectory() as folder:
    subprocess.run(["cp", dll, folder], check=True)
    # A name of its own, so the controller finds this game and no other.
    game_copy = os.path.join(folder, f"ctrl_c_game_{os.getpid()}.exe")
    subprocess.run(["cp", game, game_copy], check=True)
    game = game_copy
    dll_copy = windows(os.path.join(folder, os.path.basename(dll)))
    with open(os.path.join(folder, "game.log"), "wb") as log:
        game_process = subprocess.Popen([wine, game, "--fps", "100", "--seconds", "60", "--quiet"],
                                        stdout=log, stderr=subprocess.STDOUT)
    try:
        time.sleep(1)
        with open(os.path.join(folder, "ctl.out"), "wb") as out, open(os.path.join(folder, "ctl.err"), "wb") as err:
            capture = subprocess.Popen([wine, ctl, "capture", "--name", os.path.basename(game), "--dll", dll_copy,
                                        "--seconds", "0", "--output", windows(folder)],
                                       stdout=out, stderr=err)
        pattern = os.path.join(folder, os.path.basename(game)[:-4] + "_*.csv")
        assert wait_for(lambda: glob.glob(pattern), 60), open(os.path.join(folder, "ctl.err")).read()
        time.sleep(2.5)
        capture.send_signal(signal.SIGINT)
        code = capture.wait(60)
        err_text = open(os.path.join(folder, "ctl.err")).read()
        assert code == 0, f"exit code {code}: {err_text}"
        [csv] = glob.glob(pattern)
        captured = rows(csv)
        ring = rows(os.path.join(folder, "frame_record.csv"))  # the capture's last dump
        assert len(captured) >= 150, len(captured)
        figures = [r[2:] for r in ring]
        start = figures.index(captured[0][2:])
        assert [r[2:] for r in captured] == figures[start:start + len(captured)], "rows lost or repeated"
        assert start + len(captured) == len(ring), "frames of the last dump missing"
        metadata = json.load(open(csv[:-4] + ".json"))
        assert metadata["capture"]["stopped_by"] == "ctrl_c", metadata["capture"]
        assert metadata["capture"]["frames"] == len(captured)
        print(f"Ctrl+C: {len(captured)} frames kept, exit code 0")

        with open(os.path.join(folder, "bench.out"), "wb") as out, open(os.path.join(folder, "bench.err"), "wb") as err:
            bench = subprocess.Popen([wine, ctl, "bench", "--name", os.path.basename(game), "--dll", dll_copy,
                                      "--runs", "3", "--seconds", "3", "--warmup", "0", "--between", "0.5",
                                      "--output", windows(os.path.join(folder, "sets"))], stdout=out, stderr=err)
        runs = os.path.join(folder, "sets", "*", os.path.basename(game)[:-4] + "_*.csv")
        assert wait_for(lambda: len(glob.glob(runs)) == 2, 60), open(os.path.join(folder, "bench.err")).read()
        time.sleep(1.5)
        bench.send_signal(signal.SIGINT)
        code = bench.wait(60)
        assert code == 0, f"exit code {code}: {open(os.path.join(folder, 'bench.err')).read()}"
        [set_json] = glob.glob(os.path.join(folder, "sets", "*", "set.json"))
        pass_set = json.load(open(set_json))
        assert pass_set["pass"]["ended_by"] == "ctrl_c", pass_set["pass"]
        assert [r["run"] for r in pass_set["runs"]] == [1], pass_set["runs"]
        [cut] = pass_set["runs_cut_short"]
        assert cut["run"] == 2 and cut["stopped_by"] == "ctrl_c", cut
        assert len(rows(os.path.join(os.path.dirname(set_json), cut["file"]))) == cut["figures"]["frames"] > 50, cut
        assert game_process.poll() is None, "bench ended a game it did not start"
        print(f"Ctrl+C in a bench pass: run 1 kept, run 2 cut short with {cut['figures']['frames']} frames, exit code 0")
    finally:
        game_process.kill()
        game_process.wait()
