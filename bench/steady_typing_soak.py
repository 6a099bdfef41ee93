#!/usr/bin/env python3
"""Steady-typing soak of the real program: a note window typed into at a typist's steady pace (about 40 keys a
second, no pause), then the whole process group ended at once as a terminal's hang-up or a logout does (SIGHUP
or SIGTERM to the group: the web process goes with the program, so only what was saved is kept). Many trials
per way, with every core kept busy by spinning processes and without. Prints per way the trials, the characters
typed, the characters lost, the longest stretch of typing lost in seconds, and the trials that could not finish.

Run under dbus-run-session with Debian's /usr/bin/python3. Prints counts only; the exit status says only
whether it could run.
"""

import os
import sys
from dataclasses import dataclass

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import close_trials  # noqa: E402
from close_soak import run_with_setup_retries  # noqa: E402
from program_args import program_paths, soak_parser, Stopped  # noqa: E402


@dataclass
class Tally:
    trials: int = 0
    typed: int = 0
    lost: int = 0
    longest: float = 0.0
    unfinished: int = 0


def soak(program, trials, keys, load, verbose):
    loops = close_trials.busy_loops(os.cpu_count()) if load else []
    given = close_trials.Input(keys=keys, steady=True)
    tallies = {}
    try:
        for end in close_trials.GROUP_ENDS:
            tally = tallies.setdefault(end.name, Tally())
            for index in range(trials):
                tally.trials += 1
                try:
                    outcome = run_with_setup_retries(program, end, given, close_trials.seeded(end.name, index, load))
                except Exception as error:  # a trial that cannot finish is counted, and the soak goes on
                    tally.unfinished += 1
                    print(f"  {end.name} #{index}: did not finish: {error}", flush=True)
                    continue
                stretch = close_trials.seconds_lost(outcome)
                tally.typed += outcome.typed
                tally.lost += outcome.lost
                tally.longest = max(tally.longest, stretch)
                if verbose or outcome.lost:
                    print(f"  {end.name} #{index}: {outcome.typed} typed in {outcome.seconds:.1f} s, "
                          f"{outcome.lost} lost ({stretch:.2f} s)", flush=True)
    finally:
        close_trials.stop_busy_loops(loops)
    return tallies


def print_table(title, tallies):
    print(title)
    header = ("end", "trials", "typed", "lost", "longest s", "unfinished")
    print("  " + "".join(f"{h:>12}" if i else f"{h:<18}" for i, h in enumerate(header)))
    for name, t in tallies.items():
        row = (name, t.trials, t.typed, t.lost, f"{t.longest:.2f}", t.unfinished)
        print("  " + "".join(f"{v:>12}" if i else f"{v:<18}" for i, v in enumerate(row)), flush=True)


def main():
    parser = soak_parser(__doc__.split("\n\n")[0], "INPUT_SOAK_TRIALS", "way")
    parser.add_argument("--keys", type=int, default=200, help="characters typed per trial (default 200)")
    parser.add_argument("--load", choices=("both", "idle", "busy"), default="both",
                        help="without busy cores, with every core busy, or both in turn")
    args = parser.parse_args()
    found = program_paths(args, "steady typing soak")
    if found is None:
        return 2
    try:
        for load in (False, True) if args.load == "both" else (args.load == "busy",):
            title = f"steady typing soak, {'every core busy' if load else 'cores idle'} ({os.cpu_count()} cores), " \
                    f"{args.trials} trials per way, {args.keys} keys each at about 40 a second"
            print(title + ":", flush=True)
            print_table(title, soak(found[0], args.trials, args.keys, load, args.verbose))
    except Stopped as stop:
        print(f"steady typing soak: stopped by {stop}", flush=True)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
