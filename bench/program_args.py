"""The arguments every benchmark of the program takes, and the executables they name."""

import argparse
import os
import signal
import sys


def add_program_arguments(parser):
    parser.add_argument("--build-dir", default=os.environ.get("QUILLET_BUILD_DIR", "build"))
    parser.add_argument("--executable", default=None, help="the program (default: <build dir>/Quillet)")


def program_paths(args, bench, *in_build):
    """Absolute paths of the program and of the build's executables `in_build` (relative to the build
    folder); None, once the missing one is named on stderr, when any is not an executable."""
    paths = [os.path.abspath(args.executable or os.path.join(args.build_dir, "Quillet"))]
    paths += [os.path.abspath(os.path.join(args.build_dir, relative)) for relative in in_build]
    for path in paths:
        if not os.access(path, os.X_OK):
            print(f"{bench}: no executable at {path}", file=sys.stderr)
            return None
    return paths


class Stopped(BaseException):
    """A signal from outside ended the run."""


def _stop(number, _frame):
    raise Stopped(signal.Signals(number).name)


def stop_on_signals():
    """Stopped from outside, a benchmark still ends everything it started (its cleanups run)."""
    for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(number, _stop)


def soak_parser(description, trials_variable, per):
    """A soak's arguments: the program's, --trials (default 20, or $`trials_variable`) and --verbose. From here on
    SIGTERM, SIGINT and SIGHUP raise Stopped, so a soak stopped from outside still ends what it started."""
    stop_on_signals()
    parser = argparse.ArgumentParser(description=description)
    add_program_arguments(parser)
    parser.add_argument("--trials", type=int, default=int(os.environ.get(trials_variable, "20")),
                        help=f"trials per {per} (default 20, or ${trials_variable})")
    parser.add_argument("--verbose", action="store_true", help="print every trial")
    return parser
