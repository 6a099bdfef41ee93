#!/usr/bin/env python3
"""The board of the real program on WebKitGTK with many short notes: page start to every card painted,
and a search keystroke from its input event to the frame painted after it, each beside a reference
measured in the same run. Prints figures only; nothing is judged.

Run under dbus-run-session (scripts/bench does). Usage: board_speed.py [--build-dir build] [--runs 3]
"""

import argparse
import json
import os
import statistics
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402
from program_args import add_program_arguments, program_paths  # noqa: E402

START_COUNT = 5000
KEYSTROKE_COUNTS = (1000, 5000)
BODY_LENGTH = 240
FIRST_SCREEN = 28  # cards that fill the 960 × 680 board window
TYPED = "plan"  # then as many backspaces

WORDS = ("call the plumber about the kitchen leak buy milk eggs bread and coffee plan the weekend trip to the "
         "coast book a table for friday renew passport send invoice water plants pick up parcel").split()
TAGS = ["home", "work", "trip", "shopping", "ideas"]
COLORS = ["sun", "peach", "rose", "mint", "sky", "lilac", "slate"]


def words(seed, length):
    out, i = [], 0
    while len(" ".join(out)) < length:
        out.append(WORDS[(seed * 7 + i * 3) % len(WORDS)])
        i += 1
    return " ".join(out)[:length].strip()


def make_notes(count):
    """Short notes as note windows store them: a first line and a paragraph, 240 characters of text."""
    notes = []
    for i in range(count):
        first = words(i, 30)
        body = f"<div>{first}</div><div>{words(i + 1, BODY_LENGTH - len(first))}</div>"
        checklist = ([{"id": f"c{i}-{k}", "text": words(i + k, 20), "done": k == 0} for k in range(3)]
                     if i % 10 == 0 else [])
        notes.append({"id": f"n{i:05d}", "html": body, "checklist": checklist, "strokes": [],
                      "tags": TAGS[i % 3: i % 3 + i % 3], "color": COLORS[i % len(COLORS)], "pinned": i % 97 == 0,
                      "collapsed": False, "createdAt": 1767225600000 + i, "updatedAt": 1767225600000 + i * 1000})
    return notes


# Waits for the first `args[1]` cards, then for `args[0]` (or as many as the board mounts without
# scrolling, when it mounts a long list in part). Times are from the page's start. A card count is
# read in a frame callback, before that frame is drawn; a task queued there runs once it is drawn,
# ahead of the page's own tasks queued later in the frame.
CARDS_PAINTED = """
const [want, firstScreen] = args;
const first = Math.min(want, firstScreen);
const count = () => document.getElementsByClassName('card').length;
const frame = () => new Promise(requestAnimationFrame);
const drawn = () => new Promise((resolve) => setTimeout(() => resolve(performance.now())));
const already = count() >= first;
while (count() < first) await frame();
const firstAt = await drawn();
// Mounting has ended once the count stays the same for 60 frames; the time is that of its last change.
let last = count(), lastAt = firstAt, still = 0;
while (last < want && still < 60) {
  await frame();
  if (count() === last) { still += 1; continue; }
  last = count(); still = 0; lastAt = await drawn();
}
return [firstAt, lastAt, already, last];
"""

# Parses every body once with the page's own parser, as the text helpers would without their shortcuts.
RAW_PARSE = """
const bodies = args[0];
const start = performance.now();
let length = 0;
for (const body of bodies) length += new DOMParser().parseFromString(`<body>${body}</body>`, 'text/html').body.textContent.length;
return [performance.now() - start, length];
"""

# The same cards as static markup: set into a fresh grid in place of the board's, until painted.
STATIC_CARDS = """
const grid = document.querySelector('main.grid');
const markup = grid.innerHTML;
const fresh = document.createElement('main');
fresh.className = 'grid';
await new Promise(requestAnimationFrame);
const start = performance.now();
fresh.innerHTML = markup;
grid.replaceWith(fresh);
await new Promise(requestAnimationFrame);
await new Promise(requestAnimationFrame);
return performance.now() - start;
"""

WATCH_INPUT = """
window.__frames = [];
if (!window.__watching) {
  window.__watching = true;
  window.addEventListener('input', (event) => {
    requestAnimationFrame(() => requestAnimationFrame(() => window.__frames.push(performance.now() - event.timeStamp)));
  }, true);
}
"""

PLAIN_INPUT = """
const input = document.createElement('input');
input.id = 'plain-reference';
input.style.cssText = 'position:fixed;top:0;left:0;z-index:99';
document.body.append(input);
"""


def fresh_environment(count):
    environment = harness.Environment()
    data = environment.path("data", "com.quillet.app")
    os.makedirs(data, exist_ok=True)
    with open(os.path.join(data, "notes.json"), "w") as stored:
        json.dump({"notes": make_notes(count), "version": 1}, stored)
    return environment


def type_and_time(page, element):
    """Input-to-painted-frame times of typing TYPED and deleting it again, one key at a time."""
    from selenium.webdriver.common.keys import Keys

    harness.run_async(page, WATCH_INPUT)
    element.click()
    for key in list(TYPED) + [Keys.BACKSPACE] * len(TYPED):
        done = len(harness.run_async(page, "return window.__frames;"))
        element.send_keys(key)
        harness.wait_until(lambda: len(harness.run_async(page, "return window.__frames;")) > done, "a painted frame")
    return harness.run_async(page, "return window.__frames;")


def with_board(count, executable, body):
    environment = fresh_environment(count)
    driver = None
    page = None
    try:
        driver = harness.Driver(environment)
        page = driver.session(executable, "Quillet")
        return body(page)
    finally:
        if page is not None:
            page.quit()
        if driver is not None:
            driver.stop()
        environment.close()


def start_figures(page, runs):
    """Page start to cards painted for each load (the first one and `runs` reloads), and both references."""
    loads = []
    for run in range(runs + 1):
        if run > 0:
            page.refresh()
        loads.append(harness.run_async(page, CARDS_PAINTED, START_COUNT, FIRST_SCREEN))
    parse_ms, _ = harness.run_async(page, RAW_PARSE, [note["html"] for note in make_notes(START_COUNT)])
    static_ms = harness.run_async(page, STATIC_CARDS)
    return loads, parse_ms, static_ms


def keystroke_figures(page, count):
    from selenium.webdriver.common.by import By

    harness.run_async(page, CARDS_PAINTED, count, FIRST_SCREEN)
    board = type_and_time(page, page.find_element(By.ID, "search"))
    harness.run_async(page, PLAIN_INPUT)
    plain = type_and_time(page, page.find_element(By.ID, "plain-reference"))
    return board, plain


def spread(values):
    return f"median {statistics.median(values):7.1f}  min {min(values):7.1f}  max {max(values):7.1f}"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    add_program_arguments(parser)
    parser.add_argument("--runs", type=int, default=3, help="page reloads after the first load")
    args = parser.parse_args()
    paths = program_paths(args, "board_speed")
    if paths is None:
        return 2
    (executable,) = paths

    print(f"Board on WebKitGTK, real program under Xvfb; load average {os.getloadavg()[0]:.1f} at start")
    loads, parse_ms, static_ms = with_board(START_COUNT, executable, lambda page: start_figures(page, args.runs))
    print(f"\n{START_COUNT} short notes ({BODY_LENGTH} characters): page start to cards painted (ms)")
    print(f"  {'':10s} {'window full':>12s} {'mounting done':>13s} {'cards mounted':>14s}")
    for index, (first, every, already, mounted) in enumerate(loads):
        label = "first load" if index == 0 else f"reload {index}"
        note = "  (cards were there when measuring began: upper bounds)" if already else ""
        print(f"  {label:10s} {first:12.1f} {every:13.1f} {mounted:14d}{note}")
    print(f"  reference: the same cards as static markup, set and painted   {static_ms:8.1f}")
    print(f"  reference: the page's parser over every body once (DOMParser) {parse_ms:8.1f}")

    for count in KEYSTROKE_COUNTS:
        board, plain = with_board(count, executable, lambda page, count=count: keystroke_figures(page, count))
        print(f"\nSearch keystroke with {count} notes, input event to the frame painted after it (ms), "
              f"typing {TYPED!r} and deleting it")
        print(f"  board search field          {spread(board)}")
        print(f"  reference: a plain input    {spread(plain)}")
    print(f"\nload average {os.getloadavg()[0]:.1f} at end")
    return 0


if __name__ == "__main__":
    sys.exit(main())
