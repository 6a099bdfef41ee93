#!/usr/bin/python3
"""Keystroke to saved in the real program: a note window on an empty note, a 1 MB note and a 5 MB note,
typed into with real key events (xdotool), timed from the last key sent until notes.json holds it.

Two figures per note, each the median of --runs: one key on its own, and the last of 20 keys typed at
10 per second. The empty note is the reference, measured in the same run; the text save delay (350 ms)
is in every figure. Run under dbus-run-session. Prints figures only; never judges them.
"""

import argparse
import json
import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))
sys.path.insert(0, HERE)
import harness  # noqa: E402
from program_args import add_program_arguments, program_paths  # noqa: E402
from startup import print_table  # noqa: E402

LIMIT = 120  # seconds; a guard against hangs, never a measured quantity
SIZES = (("empty", 0), ("1 MB", 1 << 20), ("5 MB", 5 << 20))
LINE = "The quick brown fox jumps over the lazy dog, again and again, line after line."


def body_of(size):
    """Plain lines in the stored form, about `size` bytes."""
    if size == 0:
        return ""
    lines = []
    total = 0
    n = 0
    while total < size:
        line = f"{n:07d} {LINE}<br>"
        lines.append(line)
        total += len(line)
        n += 1
    return "".join(lines)


def write_notes(path):
    notes = [{"id": f"bench-{name.replace(' ', '')}", "html": body_of(size), "checklist": [], "strokes": [],
              "tags": [], "color": "sun", "pinned": False, "collapsed": False, "createdAt": 1, "updatedAt": 1}
             for name, size in SIZES]
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as out:
        json.dump({"notes": notes, "version": 1}, out)
    return [note["id"] for note in notes]


def stored_within(path, text):
    """Waits until notes.json holds `text`; the moment it was seen."""
    deadline = time.monotonic() + LIMIT
    while True:
        try:
            with open(path, "rb") as stored:
                if text.encode() in stored.read():
                    return time.monotonic()
        except FileNotFoundError:
            pass
        if time.monotonic() > deadline:
            raise RuntimeError(f"{text!r} never reached notes.json")
        time.sleep(0.005)


def on_note_page(page, note_id):
    def found():
        for handle in page.window_handles:
            page.switch_to.window(handle)
            if page.execute_script("return location.search === arguments[0] && !!document.querySelector('.editor');",
                                   "?note=" + note_id):
                return True
        return False

    harness.wait_until(found, "the note page", limit=LIMIT)


def measure(env, page, notes_path, note_id, runs):
    harness.run_async(page, "await hostBridge.invoke('open_note_window', {id: args[0], "
                            "geo: {x: 120, y: 80, w: 640, h: 480}});", note_id)
    window = harness.wait_until(lambda: harness.visible_windows(env, "Quillet note"), "the note window",
                                limit=LIMIT)[-1]
    # The page has its editor once it has written its first layout entry.
    layout_path = os.path.join(os.path.dirname(notes_path), "layout.json")
    harness.wait_until(lambda: note_id in open(layout_path).read() if os.path.exists(layout_path) else False,
                       "the note page", limit=LIMIT)
    board = page.current_window_handle
    on_note_page(page, note_id)

    def editing():
        env.run(["xdotool", "windowactivate", "--sync", window])
        env.run(["xdotool", "mousemove", "--window", window, "60", "90", "click", "1"])
        time.sleep(0.2)
        return page.execute_script("return document.hasFocus() && document.activeElement.className === 'editor';")

    harness.wait_until(editing, "the caret in the editor", limit=LIMIT)
    page.switch_to.window(board)
    env.run(["xdotool", "type", "--delay", "100", "warm"])
    stored_within(notes_path, "warm")
    one_key, burst = [], []
    for run in range(runs):
        # One key: a letter no body holds next to the previous run's marker.
        marker = f"Q{run:03d}"
        env.run(["xdotool", "type", "--delay", "100", marker[:-1]])
        stored_within(notes_path, marker[:-1])
        time.sleep(0.5)
        env.run(["xdotool", "type", marker[-1]])
        sent = time.monotonic()
        one_key.append(stored_within(notes_path, marker) - sent)
        time.sleep(0.5)
        keys = f"Z{run:03d}" + "x" * 15 + "Y"
        env.run(["xdotool", "type", "--delay", "100", keys])
        sent = time.monotonic()
        burst.append(stored_within(notes_path, keys) - sent)
        time.sleep(0.5)
    harness.run_async(page, "await hostBridge.invoke('delete_note', {id: args[0]});", note_id)
    return one_key, burst


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    add_program_arguments(parser)
    parser.add_argument("--runs", type=int, default=7)
    args = parser.parse_args()
    paths = program_paths(args, "keystroke_save")
    if paths is None:
        return 2
    (executable,) = paths
    env = harness.Environment()
    driver = None
    try:
        manager = harness.start_window_manager(env)
        notes_path = os.path.join(env.env["XDG_DATA_HOME"], "com.quillet.app", "notes.json")
        ids = write_notes(notes_path)
        driver = harness.Driver(env)
        page = driver.session(executable, "Quillet")
        harness.find_window(env, "Quillet")
        rows = []
        reference = None
        for (name, size), note_id in zip(SIZES, ids):
            one_key, burst = measure(env, page, notes_path, note_id, args.runs)
            one, last = statistics.median(one_key) * 1000, statistics.median(burst) * 1000
            reference = reference or (one, last)
            rows.append([name, f"{one:.0f}", f"{one / reference[0]:.2f}x", f"{last:.0f}",
                         f"{last / reference[1]:.2f}x", f"{max(burst) * 1000:.0f}"])
        print(f"keystroke to saved, median of {args.runs} runs (ms)")
        print_table(["note", "1 key", "vs empty", "20 keys at 10/s: last", "vs empty", "slowest last"], rows)
        page.quit()
        harness.kill_group(manager)
    finally:
        if driver:
            driver.stop()
        env.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
