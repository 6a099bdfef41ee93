#!/usr/bin/env python3
"""Close-path soak of the real program: bursts typed at full xdotool speed (200 to 2,000 keys) and pastes
of up to 5 MB into a note window, then at once one of the ways a window or the program ends (tests/e2e/
close_trials.py has the list), many trials per way, with every core kept busy by spinning processes and
without. Prints per way the trials, the characters typed and pasted, the characters lost, the trials whose
note differs at all, the trials in which the program died (ended of itself with a failure), the trials that
could not finish, and the program's own warning or critical lines.

Run under dbus-run-session with Debian's /usr/bin/python3. Prints counts only; the exit status says only
whether it could run.
"""

import os
import sys
import time
from dataclasses import dataclass

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import close_trials  # noqa: E402
from program_args import program_paths, soak_parser  # noqa: E402

# Guard per wait inside a trial: a loaded machine stretches a 5 MB paste and its save.
TRIAL_GUARD = 300
SETUP_ATTEMPTS = 3
# In turn: a burst alone, a burst then a small paste, a large paste into the empty note, a burst then a 5 MB
# paste.
MIX = ((True, 0), (True, 200_000), (False, 1_000_000), (True, 5_000_000))


@dataclass
class Tally:
    trials: int = 0
    typed: int = 0
    pasted: int = 0
    lost: int = 0
    inexact: int = 0
    died: int = 0
    unfinished: int = 0
    log_lines: int = 0
    seconds: float = 0.0


def trial_input(index, trials):
    """Bursts spread over 200..2,000 keys, and pastes, in the turns of MIX."""
    typing, paste = MIX[index % len(MIX)]
    keys = 200 + round(1800 * index / max(1, trials - 1)) if typing else 0
    return close_trials.Input(keys=keys, paste=paste)


def run_with_setup_retries(program, path, given, rng):
    """A trial whose display, window manager or note window could not be set up (nothing typed yet) is begun
    again, a few times; the close itself is never retried."""
    for attempt in range(SETUP_ATTEMPTS):
        try:
            return close_trials.run_trial(program, path, given, rng, guard=TRIAL_GUARD)
        except close_trials.SetupFailed as error:
            print(f"  {path.name}: setup failed ({error}), begun again", flush=True)
            if attempt == SETUP_ATTEMPTS - 1:
                raise


def soak(program, paths, trials, load, verbose):
    loops = close_trials.busy_loops(os.cpu_count()) if load else []
    tallies = {}
    try:
        for path in paths:
            tally = tallies.setdefault(path.name, Tally())
            for index in range(trials):
                given = trial_input(index, trials)
                rng = close_trials.seeded(path.name, index, load)
                started = time.monotonic()
                try:
                    outcome = run_with_setup_retries(program, path, given, rng)
                except Exception as error:  # a trial that cannot finish is counted, and the soak goes on
                    tally.trials += 1
                    tally.unfinished += 1
                    print(f"  {path.name} #{index} ({given.describe()}): did not finish: {error}", flush=True)
                    continue
                tally.trials += 1
                tally.typed += outcome.typed
                tally.pasted += outcome.pasted
                tally.lost += outcome.lost
                tally.inexact += 0 if outcome.exact else 1
                tally.died += 1 if outcome.died else 0
                tally.log_lines += len(outcome.log)
                tally.seconds += time.monotonic() - started
                if verbose or outcome.lost or not outcome.exact or outcome.log or outcome.died:
                    print(f"  {path.name} #{index} ({given.describe()}): {outcome.expected} characters, "
                          f"{outcome.lost} lost{'' if outcome.exact else ', note differs'}"
                          f"{', the program died' if outcome.died else ''}"
                          f"{''.join(chr(10) + '    ' + line for line in outcome.log)}", flush=True)
    finally:
        close_trials.stop_busy_loops(loops)
    return tallies


def print_table(title, tallies):
    print(title)
    header = ("close path", "trials", "typed", "pasted", "lost", "differs", "died", "unfinished", "log lines",
              "s/trial")
    print("  " + "".join(f"{h:>12}" if i else f"{h:<14}" for i, h in enumerate(header)))
    total = Tally()
    for name, t in tallies.items():
        row = (name, t.trials, t.typed, t.pasted, t.lost, t.inexact, t.died, t.unfinished, t.log_lines,
               f"{t.seconds / max(1, t.trials - t.unfinished):.1f}")
        print("  " + "".join(f"{v:>12}" if i else f"{v:<14}" for i, v in enumerate(row)))
        for field in ("trials", "typed", "pasted", "lost", "inexact", "died", "unfinished", "log_lines"):
            setattr(total, field, getattr(total, field) + getattr(t, field))
    print(f"  all: {total.trials} trials, {total.typed} characters typed, {total.pasted} pasted, "
          f"{total.lost} lost, {total.inexact} notes differing, {total.died} in which the program died, "
          f"{total.unfinished} unfinished, "
          f"{total.log_lines} warning or critical lines", flush=True)


def main():
    parser = soak_parser(__doc__.split("\n\n")[0], "CLOSE_SOAK_TRIALS", "close path")
    parser.add_argument("--load", choices=("both", "idle", "busy"), default="both",
                        help="without busy cores, with every core busy, or both in turn")
    parser.add_argument("--paths", default="",
                        help="comma-separated close paths (default: all but \"windowclose while stopped\")")
    args = parser.parse_args()
    found = program_paths(args, "close soak")
    if found is None:
        return 2
    wanted = [name for name in args.paths.split(",") if name]
    # The held windowclose only when named: it makes certain what the plain one meets by chance.
    known = close_trials.CLOSE_PATHS + [close_trials.WINDOWCLOSE_WHILE_STOPPED]
    paths = [p for p in known if p.name in wanted] if wanted else close_trials.CLOSE_PATHS
    for load in (False, True) if args.load == "both" else (args.load == "busy",):
        title = f"close soak, {'every core busy' if load else 'cores idle'} ({os.cpu_count()} cores), " \
                f"{args.trials} trials per path"
        print(title + ":", flush=True)
        print_table(title, soak(found[0], paths, args.trials, load, args.verbose))
    return 0


if __name__ == "__main__":
    sys.exit(main())
