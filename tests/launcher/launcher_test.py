#!/usr/bin/env python3
"""bin/frame-times against the real stand-in game and controller under Wine.

  launcher_test.py proton  WORK LAUNCHER GAME CTL CHECKER
      The wrap form in an emulated Steam library: a compatdata/<appid>/pfx
      prefix and a stand-in `proton` script. The game's exit status passes
      through, one capture lands in the default folder matching the game's
      truth log, with its metadata, nothing is left running, and the default
      prefix is never created.
  launcher_test.py attach  WORK LAUNCHER GAME CTL CHECKER
      attach --name from a shell without WINEPREFIX, against a game in a
      prefix of its own; before it, a table of a user's mistakes, each
      answered with one line.

WORK is emptied first and holds this test's own prefixes; HOME points into it,
so that "the default prefix" is a folder the test can look at. The test ends
only the Wine servers of its own prefixes, and only the processes it started.
"""
import glob
import json
import os
import shutil
import signal
import subprocess
import sys
import time

case, work, launcher, game_exe, ctl_exe, checker = sys.argv[1:7]
work = os.path.abspath(work)
quiet_wine = {"WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml="}


def system_wine():
    """This machine's 64-bit Wine loader and its server, as the project's scripts find them."""
    for loader in ("/usr/lib/wine/wine64", "/usr/lib64/wine/wine64", shutil.which("wine64")):
        if loader and os.path.isfile(loader):
            server = os.path.join(os.path.dirname(loader), "wineserver")
            return loader, server if os.path.isfile(server) else shutil.which("wineserver")
    sys.exit("no 64-bit Wine loader on this machine")


loader, server = system_wine()


def windows(path):
    return "Z:" + path.replace("/", "\\")


def base_env(home):
    """The environment of a user's shell: no WINEPREFIX, HOME in the test's folder."""
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("WINE") and k not in ("XDG_DATA_HOME", "FRAME_TIMES_WINEPREFIX")}
    env.update(quiet_wine, HOME=home, FRAME_TIMES_CTL=ctl_exe)
    return env


def in_prefix(prefix, *args, **kwargs):
    env = dict(os.environ, WINEPREFIX=prefix, **quiet_wine)
    return subprocess.run(list(args), env=env, stdin=subprocess.DEVNULL, **kwargs)


def make_prefix(prefix):
    os.makedirs(os.path.dirname(prefix), exist_ok=True)
    with open(os.path.join(work, "wineboot.log"), "ab") as log:
        in_prefix(prefix, loader, "wineboot", "--init", stdout=log, stderr=log, timeout=600, check=True)
        in_prefix(prefix, server, "-w", timeout=600)
    assert os.path.isfile(os.path.join(prefix, "system.reg")), prefix


def stop_servers(prefixes):
    for prefix in prefixes:
        if os.path.isdir(prefix):
            in_prefix(prefix, server, "-k", stderr=subprocess.DEVNULL, timeout=60)


def running_in(prefixes, session=None):
    """Our processes still running: those in the session, those whose
    environment names one of the prefixes, and the prefixes' servers."""
    wanted = {f"WINEPREFIX={os.path.realpath(p)}".encode() for p in prefixes} | \
             {f"WINEPREFIX={p}".encode() for p in prefixes}
    servers = set()
    for p in prefixes:
        st = os.stat(p)
        servers.add(f"server-{st.st_dev:x}-{st.st_ino:x}")
    found = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/stat", "rb") as f:
                fields = f.read().rsplit(b")", 1)[1].split()
            if fields[0] == b"Z":
                continue
            with open(f"/proc/{pid}/environ", "rb") as f:
                environ = set(f.read().split(b"\0"))
            cwd = os.path.basename(os.readlink(f"/proc/{pid}/cwd"))
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                what = f.read().replace(b"\0", b" ").decode(errors="replace").strip()
        except OSError:
            continue
        if (session is not None and int(fields[3]) == session) or environ & wanted or cwd in servers:
            found.append(f"{pid} {what}")
    return found


def wait_until_gone(prefixes, session=None, seconds=120):
    end = time.time() + seconds
    while time.time() < end:
        left = running_in(prefixes, session)
        if not left:
            return []
        time.sleep(0.5)
    return running_in(prefixes, session)


def programs_named(name, prefix):
    """Linux ids of Wine processes running `name` in `prefix`."""
    pids = []
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                first = f.read().split(b"\0")[0].decode(errors="replace")
            with open(f"/proc/{pid}/environ", "rb") as f:
                environ = f.read().split(b"\0")
        except OSError:
            continue
        if first.replace("\\", "/").rsplit("/", 1)[-1].lower() == name.lower() and \
                f"WINEPREFIX={prefix}".encode() in environ:
            pids.append(int(pid))
    return pids


def wait_for(condition, seconds, what):
    end = time.time() + seconds
    while time.time() < end:
        if condition():
            return
        time.sleep(0.25)
    sys.exit(f"timed out waiting for {what}")


def run_launcher(args, env, name, timeout=600):
    """Runs the launcher in a session of its own; returns (status, stdout, stderr, session)."""
    out_path, err_path = (os.path.join(work, f"{name}.{s}") for s in ("out", "err"))
    with open(out_path, "wb") as out, open(err_path, "wb") as err:
        process = subprocess.Popen([launcher] + args, env=env, stdin=subprocess.DEVNULL, stdout=out, stderr=err,
                                   start_new_session=True)
        status = process.wait(timeout)
    with open(out_path) as out, open(err_path) as err:
        return status, out.read(), err.read(), process.pid


def check_capture(folder, stem, truth, prefix):
    """The one capture in the folder, checked against the truth log; returns its metadata."""
    captures = sorted(glob.glob(os.path.join(folder, stem + "_*.csv")))
    assert len(captures) == 1, f"captures in {folder}: {os.listdir(folder) if os.path.isdir(folder) else 'none'}"
    with open(captures[0][:-4] + ".json") as f:
        metadata = json.load(f)
    checked = in_prefix(prefix, loader, checker, windows(captures[0]), windows(truth), capture_output=True, text=True,
                        timeout=300)
    in_prefix(prefix, server, "-w", timeout=300)
    assert checked.returncode == 0, checked.stderr + checked.stdout
    print(f"{os.path.basename(captures[0])}: {checked.stdout.strip()}")
    assert metadata["capture"]["frames"] > 0, metadata["capture"]
    assert metadata["game"]["exe_name"].lower() == stem.lower() + ".exe", metadata["game"]
    return metadata


def show(name):
    for suffix in ("out", "err"):
        path = os.path.join(work, f"{name}.{suffix}")
        if os.path.exists(path):
            print(f"--- {name} {suffix}:\n{open(path).read()}")


def proton_case():
    home = os.path.join(work, "home")
    library = os.path.join(work, "Steam Library", "steamapps")
    compat = os.path.join(library, "compatdata", "4242")
    prefix = os.path.join(compat, "pfx")
    proton_dir = os.path.join(library, "common", "Proton Stand-in")
    game_dir = os.path.join(library, "common", "Stand-in Game")
    for folder in (home, os.path.join(proton_dir, "files", "bin"), game_dir):
        os.makedirs(folder)
    shutil.copy(os.path.join(os.path.dirname(os.path.abspath(__file__)), "stand_in_proton"),
                os.path.join(proton_dir, "proton"))
    os.symlink(loader, os.path.join(proton_dir, "files", "bin", "wine64"))
    os.symlink(server, os.path.join(proton_dir, "files", "bin", "wineserver"))
    # A name of its own, so that no other test's stand-in can be taken for it.
    stem = f"wrapped_game_{os.getpid()}"
    game = os.path.join(game_dir, stem + ".exe")
    shutil.copy(game_exe, game)
    make_prefix(prefix)  # as Steam's first start of the game would
    truth = os.path.join(work, "truth.csv")

    env = base_env(home)
    env.update(STEAM_COMPAT_DATA_PATH=compat, STEAM_COMPAT_CLIENT_INSTALL_PATH=os.path.join(work, "Steam"),
               SteamAppId="4242", SteamGameId="4242")
    try:
        status, out, err, session = run_launcher(
            ["--ctl", "capture --delay 3 --seconds 5", "--", os.path.join(proton_dir, "proton"), "waitforexitandrun",
             game, "--seconds", "30", "--quiet", "--exit-code", "7", "--truth", windows(truth)], env, "proton")
        assert status == 7, f"the game's exit status 7 became {status}"
        left = wait_until_gone([prefix], session)
        assert not left, f"still running after the game ended: {left}"
        show("proton")
        metadata = check_capture(os.path.join(home, ".local", "share", "frame_times", stem + ".exe"), stem, truth,
                                 prefix)
        assert metadata["capture"]["stopped_by"] == "time", metadata["capture"]
        assert not os.path.exists(os.path.join(home, ".wine")), "the default prefix was created"
    except BaseException:
        show("proton")
        raise
    finally:
        stop_servers([prefix])


def attach_case():
    home = os.path.join(work, "home")
    prefix = os.path.join(work, "game prefix")
    os.makedirs(home)
    make_prefix(prefix)
    stem = f"attached_game_{os.getpid()}"
    game = os.path.join(work, stem + ".exe")
    shutil.copy(game_exe, game)
    truth = os.path.join(work, "truth.csv")
    games = []

    def start_game(*args):
        # Started from a shell that has the game's prefix, as a user would.
        log = open(os.path.join(work, f"game{len(games)}.log"), "wb")
        games.append(subprocess.Popen([loader, game, "--quiet"] + list(args), env=dict(os.environ, WINEPREFIX=prefix,
                                      **quiet_wine), stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                      start_new_session=True))

    env = base_env(home)
    try:
        start_game("--seconds", "90", "--truth", windows(truth))
        start_game("--seconds", "0")  # a second one of the same name, ended after the mistakes
        wait_for(lambda: len(programs_named(stem + ".exe", prefix)) == 2, 300, "both games")
        not_wine = subprocess.Popen(["sleep", "300"])
        mistakes = [
            (["attach", "--name", f"no_such_game_{os.getpid()}.exe"], "no game named"),
            (["attach", "--name", stem + ".exe", "--", "capture", "--seconds", "3"], "several games are named"),
            (["attach", "--pid", str(games[1].pid)], "runs more than once in"),
            (["attach", "--pid", str(not_wine.pid)], "runs no Windows program under Wine"),
            (["attach", "--pid", "12x"], "--pid wants a Linux process id"),
            ([], "no command to run"),
            (["--ctl", "capture --seconds 3"], "no command to run"),
            (["--output"], "--output needs a value"),
            (["--bogus", "wine", "game.exe"], "unknown option --bogus"),
        ]
        failures = []
        for args, expected in mistakes:
            status, out, err, _ = run_launcher(args, env, "mistake", timeout=120)
            lines = err.splitlines()
            if status == 0 or out or len(lines) != 1 or not lines[0].startswith("frame-times: ") or \
                    expected not in lines[0]:
                failures.append(f"{args}: status {status}, stdout {out!r}, stderr {err!r}; wanted one line with "
                                f"{expected!r}")
            else:
                print(f"{' '.join(args) or '(nothing)'} -> {lines[0]}")
        not_wine.kill()
        not_wine.wait()
        assert not failures, "\n".join(failures)

        games[1].kill()
        games[1].wait()
        wait_for(lambda: len(programs_named(stem + ".exe", prefix)) == 1, 120, "the second game's end")
        status, out, err, _ = run_launcher(["attach", "--name", stem + ".exe", "--", "capture", "--seconds", "3"], env,
                                           "attach")
        show("attach")
        assert status == 0, f"attach ended with status {status}"
        assert games[0].poll() is None, "the game did not outlive the capture"
        assert games[0].wait(300) == 0
        assert not wait_until_gone([prefix]), f"still running: {running_in([prefix])}"
        check_capture(os.path.join(home, ".local", "share", "frame_times", stem + ".exe"), stem, truth, prefix)
        assert not os.path.exists(os.path.join(home, ".wine")), "the default prefix was created"
    except BaseException:
        show("attach")
        raise
    finally:
        for g in games:
            if g.poll() is None:
                g.kill()
                g.wait()
        stop_servers([prefix])


shutil.rmtree(work, ignore_errors=True)
os.makedirs(work)
{"proton": proton_case, "attach": attach_case}[case]()
shutil.rmtree(work, ignore_errors=True)
print("passed")
