#!/usr/bin/env python3
"""Whole-program memory with note windows: the summed PSS of Quillet and its WebKit processes with
the board alone, then with 1, 5 and 20 note windows opened by the quick-capture shortcut."""

import argparse
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from harness import Xvfb  # noqa: E402
from startup import on_signal, print_table, process_tree, pss_kib, running_program, window_mapped  # noqa: E402

LIMIT = 60  # seconds; a guard against hangs, never a measured quantity
STEPS = (1, 5, 20)


def visible_note_windows(display):
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Quillet note$"],
                           env={**os.environ, "DISPLAY": display}, capture_output=True, text=True)
    return len(found.stdout.split())


def wait_for(predicate, what):
    deadline = time.monotonic() + LIMIT
    while not predicate():
        if time.monotonic() > deadline:
            raise RuntimeError("timed out waiting for " + what)
        time.sleep(0.1)


def measure(display, executable, settle):
    """PSS in MB of the whole program tree after each step: the board alone, then each count of notes."""
    with running_program(executable, display) as (process, program, seen):
        wait_for(lambda: window_mapped(display), "the board window")

        def sample():
            time.sleep(settle)
            if process.poll() is not None:
                raise RuntimeError(f"the program ended (exit {process.returncode})")
            tree = process_tree(program)
            seen.update(tree)
            return sum(pss_kib(pid) for pid in tree) / 1024

        results = [(0, sample())]
        for count in STEPS:
            while visible_note_windows(display) < count:
                opened = visible_note_windows(display)
                subprocess.run(["xdotool", "key", "ctrl+shift+n"], env={**os.environ, "DISPLAY": display}, check=True)
                wait_for(lambda: visible_note_windows(display) > opened, f"note window {opened + 1}")
            results.append((count, sample()))
        return results


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build-dir", default=os.environ.get("QUILLET_BUILD_DIR", "build"))
    parser.add_argument("--settle", type=float, default=3.0, help="seconds after each step before measuring")
    args = parser.parse_args()
    executable = os.path.abspath(os.path.join(args.build_dir, "Quillet"))
    if not os.access(executable, os.X_OK):
        print(f"note_windows: no executable at {executable}", file=sys.stderr)
        return 2
    for signum in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(signum, on_signal)
    xvfb = Xvfb()
    try:
        results = measure(xvfb.display, executable, args.settle)
    finally:
        xvfb.stop()
    rows = []
    previous = None
    for count, pss in results:
        step = "" if previous is None else f"{(pss - previous[1]) / (count - previous[0]):.1f}"
        rows.append(["board alone" if count == 0 else f"board + {count} note windows", f"{pss:.1f}", step])
        previous = (count, pss)
    print(f"Quillet memory with note windows (Xvfb, fresh HOME, whole process tree, PSS {args.settle:g} s after each step)")
    print_table(["state", "PSS (MB)", "MB per added note window"], rows)
    return 0


if __name__ == "__main__":
    sys.exit(main())
