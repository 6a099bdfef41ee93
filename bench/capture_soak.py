#!/usr/bin/env python3
"""Quick-capture soak of the real program: typing in a note, Ctrl+Shift+N, then 60 keys at full xdotool speed,
at once or after a pause (tests/e2e/capture_trials.py), many trials with every core kept busy by spinning
processes. Prints per pause the trials, the keys typed for the new note, those it lost, those that went into
the note typed in before, and the trials that could not finish.

Run under dbus-run-session with Debian's /usr/bin/python3. Prints counts only; the exit status says only
whether it could run.
"""

import os
import sys
from collections import Counter

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import capture_trials  # noqa: E402
import close_trials  # noqa: E402
from program_args import program_paths, soak_parser  # noqa: E402

KEYS = 60
TRIAL_GUARD = 300
COLUMNS = ("trials", "typed", "lost", "misplaced", "unfinished")


def soak(program, trials, pauses, verbose):
    loops = close_trials.busy_loops(os.cpu_count())
    tallies = {pause: Counter() for pause in pauses}
    try:
        for index in range(trials):
            for pause in pauses:
                tally = tallies[pause]
                tally["trials"] += 1
                try:
                    outcome = capture_trials.run_capture_trial(program, KEYS, pause,
                                                               close_trials.seeded("capture", pause, index),
                                                               guard=TRIAL_GUARD)
                except Exception as error:  # a trial that cannot finish is counted, and the soak goes on
                    tally["unfinished"] += 1
                    print(f"  pause {pause} s #{index}: did not finish: {error}", flush=True)
                    continue
                tally.update(typed=outcome.typed, lost=outcome.lost, misplaced=outcome.misplaced)
                if verbose or outcome.lost or outcome.misplaced:
                    print(f"  pause {pause} s #{index}: {outcome.lost} of {outcome.typed} lost, "
                          f"{outcome.misplaced} misplaced; new note {outcome.stored!r}", flush=True)
    finally:
        close_trials.stop_busy_loops(loops)
    return tallies


def main():
    parser = soak_parser(__doc__.split("\n\n")[0], "CAPTURE_SOAK_TRIALS", "pause")
    parser.add_argument("--pauses", default="0,0.3,1", help="seconds between the shortcut and the keys, in turn")
    args = parser.parse_args()
    pauses = [float(p) for p in args.pauses.split(",")]
    found = program_paths(args, "capture soak")
    if found is None:
        return 2
    print(f"capture soak, every core busy ({os.cpu_count()} cores), {args.trials} trials per pause, "
          f"{KEYS} keys after Ctrl+Shift+N:", flush=True)
    tallies = soak(found[0], args.trials, pauses, args.verbose)
    print("  " + "".join(f"{h:>12}" for h in ("pause (s)", "trials", "keys typed", "lost", "misplaced",
                                                  "unfinished")))
    for pause, tally in tallies.items():
        print("  " + "".join(f"{v:>12}" for v in (pause, *(tally[c] for c in COLUMNS))))
    total = sum(tallies.values(), Counter())
    print(f"  all: {total['trials']} trials, {total['typed']} keys typed, {total['lost']} lost, "
          f"{total['misplaced']} misplaced, {total['unfinished']} unfinished", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
