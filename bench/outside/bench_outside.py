#!/usr/bin/python3
# SPDX-FileCopyrightText: The Quirza developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Quirza timed from outside, as a person sees it: a fresh process each round on an X server
with a window manager, input sent through XTEST, pixels seen through XDamage (quirza_xact,
quirza_xstart, built beside this script).

  startup   from the start of the process to its window painted, beside a bare Qt main window
  load      the statistics window: Return in the real open dialog until the input list is
            painted, then a click on Statistics until the results are painted; beside datamash's
            whole run on the same file, and quirza_bench_stats's in-process figures of the same
            steps

Without --display it starts its own Xvfb (1920x1080) and openbox. Figures are medians of
interleaved rounds; ratios are taken within a round and shown as median [min-max].
"""
import argparse
import os
import random
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

BIN = os.path.dirname(os.path.abspath(__file__))
QUIRZA = os.path.join(BIN, "Quirza")
MAIN_TITLE = "Quirza材料学软件"  # then the version
STATS_TITLE = "运动统计Exercise to statistics"
# Client coordinates from the statistics window's table of controls.
LOAD_BUTTON = (260, 412)
INPUT_LIST = (8, 24, 417, 369)
STATS_BUTTON = (568, 36)
EMPTY_SPACE = (600, 300)  # inside the operator group, below its buttons
RESULT_LIST = (712, 16, 361, 377)
QUIET_MS = 300


def run(args, env, check=True):
    return subprocess.run(args, env=env, check=check, capture_output=True, text=True).stdout


def click(env, window, xy):
    """A click not timed; quirza_xact's exit says whether its empty rectangle was painted."""
    run([os.path.join(BIN, "quirza_xact"), window, "0", "0", "1", "1", "100", "0.4",
         "click:%d,%d" % xy], env, check=False)


def start_x():
    r, w = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1920x1080x24",
                             "-nolisten", "tcp"], pass_fds=(w,), stderr=subprocess.DEVNULL)
    os.close(w)
    number = b""
    while not number.endswith(b"\n"):
        chunk = os.read(r, 16)
        if not chunk:
            sys.exit("Xvfb did not start")
        number += chunk
    os.close(r)
    env = dict(os.environ, DISPLAY=":" + number.decode().strip())
    wm = subprocess.Popen(["openbox"], env=env, stderr=subprocess.DEVNULL)
    # Ready once it has claimed the screen.
    for _ in range(500):
        if "window id" in subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env,
                                         capture_output=True, text=True).stdout:
            break
        time.sleep(0.01)
    return env, [wm, xvfb]


def field(text, name):
    m = re.search(name + r"=(-?[0-9.]+)", text)
    if not m:
        sys.exit("no %s in: %s" % (name, text))
    return float(m.group(1))


def ratio_text(values):
    return "%.2f [%.2f-%.2f]" % (statistics.median(values), min(values), max(values))


def startup(env, rounds, program_env, quirza):
    """Start to the window painted, Quirza beside a bare Qt main window and, when installed,
    SpeedCrunch (Debian's speedcrunch, a calculator on Qt); each from its own empty settings."""
    contestants = [("Quirza", [quirza]),
                   ("bare Qt main window", [os.path.join(BIN, "quirza_bench_bare_window")])]
    speedcrunch = shutil.which("speedcrunch")
    if speedcrunch:
        contestants.append(("SpeedCrunch", [speedcrunch]))
    starts(env, rounds, program_env, contestants)
    if not speedcrunch:
        print("  (no SpeedCrunch: Debian's speedcrunch is not installed)")


def starts(env, rounds, program_env, contestants):
    """Each contestant started in turn in every round; the first one's ratio to each other."""
    xstart = os.path.join(BIN, "quirza_xstart")
    times = {name: [] for name, _ in contestants}
    with tempfile.TemporaryDirectory(prefix="quirza-startup-") as home:
        # The peers' settings and caches start empty and stay out of the user's own.
        peer_env = dict(program_env, XDG_CONFIG_HOME=os.path.join(home, "config"),
                        XDG_DATA_HOME=os.path.join(home, "data"),
                        XDG_CACHE_HOME=os.path.join(home, "cache"))
        for _ in range(rounds):
            for name, command in contestants:
                out = run([xstart, str(QUIET_MS), "20", *command], peer_env)
                times[name].append(field(out, "last_ms"))
    first = contestants[0][0]
    ours = times[first]
    print("start to the window painted (ms): " + ", ".join(
        "%s %.1f" % (name, statistics.median(times[name])) for name, _ in contestants))
    for name, _ in contestants[1:]:
        print("  %s / %s: %s" % (first, name,
                                 ratio_text([q / p for q, p in zip(ours, times[name])])))


def write_numbers(path, n):
    g = random.Random(n)
    with open(path, "w") as f:
        for _ in range(n):
            f.write("%.6f\n" % g.uniform(-1000, 1000))


def window_id(env, title):
    out = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", title],
                         env=env, check=True, capture_output=True, text=True, timeout=15).stdout
    return out.split()[0]


def settle():
    # The window manager's frame and the first paints of a new window come in a burst; the
    # timed input waits for it.
    time.sleep(0.5)


def one_load(env, path, command=(QUIRZA,), typed=None):
    """The load and the run of one fresh process; `typed` is the path as the dialog takes it."""
    xact = os.path.join(BIN, "quirza_xact")
    p = subprocess.Popen(list(command), env=env, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    try:
        main = window_id(env, "^" + re.escape(MAIN_TITLE))
        settle()
        # Function menu, its third item ("s" is the access key of two items).
        run(["xdotool", "windowactivate", "--sync", main, "key", "alt+u"], env)
        settle()
        run(["xdotool", "key", "Down", "Down", "Return"], env)
        stats = window_id(env, "^%s$" % re.escape(STATS_TITLE))
        # Wine's windows take the focus only from the window manager.
        run(["xdotool", "windowactivate", "--sync", stats], env)
        settle()
        # The first click into a window that has just appeared, or come back from under a
        # dialog, only gives it the pointer; one on empty space takes it.
        click(env, stats, EMPTY_SPACE)
        settle()
        click(env, stats, LOAD_BUTTON)
        dialog = window_id(env, "^(Open|打开)$")
        run(["xdotool", "windowactivate", "--sync", dialog], env)
        settle()
        # Typed through XTEST into the dialog's name box, as keys are.
        run(["xdotool", "type", "--delay", "1", typed or path], env)
        settle()
        load = run([xact, stats, *map(str, INPUT_LIST), str(QUIET_MS), "10", "key:Return"], env)
        settle()
        click(env, stats, EMPTY_SPACE)
        settle()
        calc = run([xact, stats, *map(str, RESULT_LIST), str(QUIET_MS), "10",
                    "click:%d,%d" % STATS_BUTTON], env)
        if field(load, "roi_events") == 0 or field(calc, "roi_events") == 0:
            return None
        return field(load, "last_roi_ms"), field(calc, "last_roi_ms")
    except (subprocess.CalledProcessError, subprocess.TimeoutExpired):
        return None
    finally:
        p.terminate()
        p.wait()


def datamash_ms(path):
    """datamash's whole run, from its spawn to its exit, its output thrown away."""
    actions = [(os.POSIX_SPAWN_OPEN, 0, path, os.O_RDONLY, 0),
               (os.POSIX_SPAWN_OPEN, 1, os.devnull, os.O_WRONLY, 0)]
    t = time.perf_counter()
    pid = os.posix_spawnp("datamash", ["datamash", "count", "1", "max", "1", "min", "1", "sum",
                                       "1", "mean", "1"], os.environ, file_actions=actions)
    _, status = os.waitpid(pid, 0)
    ms = (time.perf_counter() - t) * 1000
    if status != 0:
        sys.exit("datamash failed on " + path)
    return ms


def in_process(env, sizes, rounds):
    """quirza_bench_stats's load and run, in ms, by size."""
    out = run([os.path.join(BIN, "quirza_bench_stats"), "--sizes", ",".join(map(str, sizes)),
               "--rounds", str(rounds), "--no-numpy", "--no-datamash", "--save-lines", "0",
               "--editable-lines", "0", "--analysis-sizes", ""], env)
    figures = {}
    for line in out.splitlines():
        m = re.match(r"\|\s*([0-9^·]+)\s*\|\s*([0-9.]+) ms\s*\|\s*([0-9.]+) ms", line)
        if m:
            figures[m.group(1)] = (float(m.group(2)), float(m.group(3)))
    return figures, out


def size_text(n):
    e = len(str(n)) - 1
    return "10^%d" % e if n == 10 ** e else str(n)


def load(env, sizes, rounds):
    with tempfile.TemporaryDirectory(prefix="quirza-outside-") as tmp:
        load_in(env, sizes, rounds, tmp)


def load_in(env, sizes, rounds, tmp):
    files = {}
    for n in sizes:
        files[n] = os.path.join(tmp, "numbers-%d.txt" % n)
        write_numbers(files[n], n)
    results = {n: {"load": [], "run": [], "datamash": [], "ratio": []} for n in sizes}
    retries = 0
    for _ in range(rounds):
        for n in sizes:
            # A round whose input went astray (a key before the dialog had its focus) is run
            # again, and counted.
            for _ in range(3):
                got = one_load(env, files[n])
                if got:
                    break
                retries += 1
            else:
                sys.exit("three rounds in a row painted nothing")
            l, c = got
            d = datamash_ms(files[n])
            r = results[n]
            r["load"].append(l)
            r["run"].append(c)
            r["datamash"].append(d)
            r["ratio"].append((l + c) / d)
    inside, raw = in_process(env, sizes, rounds)
    print("| N lines | load (outside) | run (outside) | load + run | datamash | "
          "(load + run) / datamash | load, run in-process | outside / in-process |")
    print("|---|---|---|---|---|---|---|---|")
    for n in sizes:
        r = results[n]
        l, c, d = (statistics.median(r[k]) for k in ("load", "run", "datamash"))
        mine = inside.get(str(n))
        inner = "%.1f ms, %.1f ms" % mine if mine else "-"
        both = "%.2f" % ((l + c) / (mine[0] + mine[1])) if mine else "-"
        print("| %s | %.1f ms | %.1f ms | %.1f ms | %.1f ms | %s | %s | %s |" % (
            size_text(n), l, c, l + c, d, ratio_text(r["ratio"]), inner, both))
    if retries:
        print("(%d rounds run again: their input painted nothing)" % retries)


def wine_setup(build, env):
    """The environment wine-run.sh gives a program of the Windows build, without its per-start
    steps (the server's start, wineboot), and the command of the build's Quirza.exe."""
    script = os.path.join(build, "wine-run.sh")
    wenv = dict(env)
    with open(script) as f:
        for line in f:
            m = re.match(r'export (\w+)="(?:\$\{\w+:-)?(.*?)\}?"$', line.strip())
            if m:
                wenv[m.group(1)] = m.group(2)
    wenv["WINEDEBUG"] = "-all"
    return wenv, ["/usr/lib/wine/wine64", os.path.join(build, "bin", "Quirza.exe")]


def wine_bare(build):
    """The bare Qt main window of the Windows build, when it was built."""
    exe = os.path.join(build, "bin", "quirza_bench_bare_window.exe")
    return ["/usr/lib/wine/wine64", exe] if os.path.exists(exe) else None


def wine(env, rounds, build, quirza):
    """The Windows build under Wine beside the Linux build, on the same X server: the start to
    the window painted with Wine's server already running, and the 10^3-line load and run."""
    wenv, command = wine_setup(build, env)
    # One server for every round, kept until the end (started here, ended here). Wine's services
    # outlive the command that starts them and would hold its pipes: their output is closed.
    quiet = dict(stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    subprocess.run(["wineserver", "-p"], env=wenv, **quiet)  # or one already running
    subprocess.run(["/usr/lib/wine/wine64", "wineboot"], env=wenv, **quiet)
    try:
        contestants = [("Quirza.exe under Wine", command), ("Quirza", [quirza])]
        bare = wine_bare(build)
        if bare:
            contestants.append(("bare Qt main window under Wine", bare))
        starts(env, rounds, wenv, contestants)
        with tempfile.TemporaryDirectory(prefix="quirza-outside-") as tmp:
            path = os.path.join(tmp, "numbers-1000.txt")
            write_numbers(path, 1000)
            typed = "Z:" + path.replace("/", "\\")
            times = {"wine": [], "linux": []}
            for _ in range(rounds):
                for key, cmd, e, t in (("wine", command, wenv, typed),
                                       ("linux", [quirza], env, None)):
                    for _ in range(3):
                        got = one_load(e, path, cmd, t)
                        if got:
                            break
                    else:
                        print("10^3 lines: three rounds in a row of %s painted nothing "
                              "(its open dialog did not come up)" % key)
                        return
                    times[key].append(got[0] + got[1])
            w, l = times["wine"], times["linux"]
            print("10^3 lines, load + run (ms): Quirza.exe under Wine %.1f, Quirza %.1f, "
                  "ratio %s" % (statistics.median(w), statistics.median(l),
                                ratio_text([a / b for a, b in zip(w, l)])))
    finally:
        subprocess.run(["wineserver", "-k"], env=wenv, **quiet)


def main():
    parser = argparse.ArgumentParser(description=__doc__,
                                     formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("mode", choices=["startup", "load", "wine", "all"], nargs="?",
                        default="all")
    parser.add_argument("--rounds", type=int, default=9)
    parser.add_argument("--sizes", default="1000,10000,100000")
    parser.add_argument("--display", help="an X server with a window manager already running")
    parser.add_argument("--quirza", default=QUIRZA, help="the program timed (this build's)")
    parser.add_argument("--windows-build", help="for wine: the Windows build's folder "
                        "(make windows WIN_BUILD=DIR)")
    args = parser.parse_args()
    if args.display:
        env, owned = dict(os.environ, DISPLAY=args.display), []
    else:
        env, owned = start_x()
    env.pop("QT_QPA_PLATFORM", None)
    try:
        cpu = ""
        with open("/proc/cpuinfo") as f:
            cpu = next((l.split(":", 1)[1].strip() for l in f if l.startswith("model name")), "")
        print("%s, %d cores available, X server %s; medians of %d interleaved rounds, each a fresh "
              "process" % (cpu, len(os.sched_getaffinity(0)), env["DISPLAY"], args.rounds))
        if args.mode in ("startup", "all"):
            startup(env, args.rounds, env, args.quirza)
        if args.mode in ("load", "all"):
            load(env, [int(s) for s in args.sizes.split(",")], args.rounds)
        if args.mode == "wine":
            if not args.windows_build:
                sys.exit("wine needs --windows-build DIR")
            wine(env, args.rounds, os.path.abspath(args.windows_build), args.quirza)
    finally:
        for p in owned:
            p.terminate()
            p.wait()


if __name__ == "__main__":
    main()
