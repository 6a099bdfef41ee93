#!/usr/bin/env python3
"""Input-order soak of the real program: in a note window, 30 keys typed into the editor and at once a click
on the tag field and 8 more keys (tests/e2e/input_order_trials.py), many trials, with every core kept busy by
spinning processes. Prints the trials, the keys typed, the characters stored in the other field (misplaced)
and those stored nowhere (lost), and the trials that could not finish.

Run under dbus-run-session with Debian's /usr/bin/python3. Prints counts only; the exit status says only
whether it could run.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import close_trials  # noqa: E402
import input_order_trials  # noqa: E402
from program_args import program_paths, soak_parser  # noqa: E402

# Guard per wait inside a trial: a loaded machine stretches the start and the close.
TRIAL_GUARD = 300
SETUP_ATTEMPTS = 3


def open_with_retries(program, index):
    """A note window whose display, window manager or program could not be set up (nothing typed yet) is
    begun again, a few times; the trial itself is never retried."""
    for attempt in range(SETUP_ATTEMPTS):
        try:
            return input_order_trials.open_note(program, TRIAL_GUARD)
        except Exception as error:
            print(f"  #{index}: setup failed ({error}), begun again", flush=True)
            if attempt == SETUP_ATTEMPTS - 1:
                raise


def soak(program, trials, verbose):
    typed = misplaced = lost = inexact = unfinished = 0
    loops = close_trials.busy_loops(os.cpu_count())
    try:
        for index in range(trials):
            try:
                session = open_with_retries(program, index)
            except Exception as error:  # nothing typed yet: counted, and the soak goes on
                unfinished += 1
                print(f"  #{index}: could not start: {error}", flush=True)
                continue
            try:
                placed = input_order_trials.keys_then_click(session, close_trials.seeded("input order", index))
            except Exception as error:
                unfinished += 1
                print(f"  #{index}: did not finish: {error}", flush=True)
                continue
            finally:
                session.close()
            typed += placed.typed
            misplaced += placed.misplaced
            lost += placed.lost
            inexact += 0 if placed.exact else 1
            if verbose or not placed.exact:
                print(f"  #{index}: {placed.misplaced} misplaced, {placed.lost} lost; editor {placed.editor!r}, "
                      f"tags {placed.tags}", flush=True)
    finally:
        close_trials.stop_busy_loops(loops)
    print(f"keys before a click, every core busy ({os.cpu_count()} cores): {trials} trials, {typed} keys typed, "
          f"{misplaced} misplaced, {lost} lost, {inexact} notes differing, {unfinished} unfinished", flush=True)


def main():
    args = soak_parser(__doc__.split("\n\n")[0], "INPUT_SOAK_TRIALS", "soak").parse_args()
    found = program_paths(args, "input order soak")
    if found is None:
        return 2
    soak(found[0], args.trials, args.verbose)
    return 0


if __name__ == "__main__":
    sys.exit(main())
