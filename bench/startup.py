#!/usr/bin/env python3
"""Whole-program start-up benchmark: time from exec until the board window is mapped, and the PSS of
the whole process tree (the program plus WebKit's web and network processes) once the page has settled,
beside the same figures of a minimal GTK + WebKit window (bench/minimal_window.cpp) measured the same
way in the same run.

Each run gets a fresh HOME and XDG folders and its own session bus; one Xvfb serves all runs, and the
two programs take turns. Everything started here is ended on every exit path. Prints figures only;
never judges them.
"""

import argparse
import contextlib
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from harness import Xvfb, kill_group  # noqa: E402
from program_args import add_program_arguments, program_paths  # noqa: E402

WINDOW_TITLE = "Quillet"
MINIMAL_TITLE = "Minimal WebKit window"
MAP_LIMIT = 60  # seconds; a guard against hangs, not a measured quantity


class Interrupted(Exception):
    pass


def on_signal(signum, _frame):
    raise Interrupted(signal.Signals(signum).name)


def kill_pids(pids):
    """SIGKILL for any process of the tree that outlived its group (e.g. a sandboxed one in a new session)."""
    for pid in pids:
        with contextlib.suppress(ProcessLookupError, PermissionError):
            os.kill(pid, signal.SIGKILL)


def children_map():
    children = {}
    for name in os.listdir("/proc"):
        if not name.isdigit():
            continue
        try:
            with open(f"/proc/{name}/stat") as stat:
                text = stat.read()
        except OSError:
            continue
        # The command name may hold spaces or parentheses: fields start after the last ')'.
        ppid = int(text[text.rindex(")") + 2:].split()[1])
        children.setdefault(ppid, []).append(int(name))
    return children


def process_tree(root):
    children = children_map()
    tree, todo = [], [root]
    while todo:
        pid = todo.pop()
        tree.append(pid)
        todo.extend(children.get(pid, []))
    return tree


def pss_kib(pid):
    try:
        with open(f"/proc/{pid}/smaps_rollup") as rollup:
            for line in rollup:
                if line.startswith("Pss:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def command_name(pid):
    try:
        with open(f"/proc/{pid}/comm") as comm:
            return comm.read().strip()
    except OSError:
        return "?"


def window_mapped(display, title=WINDOW_TITLE):
    result = subprocess.run(
        ["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
        env={**os.environ, "DISPLAY": display}, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    return result.returncode == 0 and result.stdout.strip() != b""


def start_program(executable, display, root, args=()):
    """Starts the program in its own session bus with a fresh HOME and XDG folders under `root`.

    Returns the session's process and the line on which the shell reported the program's pid, right
    before it became the program (empty when it did not start)."""
    env = dict(os.environ)
    for name, sub in (("HOME", "home"), ("XDG_DATA_HOME", "data"), ("XDG_CONFIG_HOME", "config"),
                      ("XDG_CACHE_HOME", "cache"), ("XDG_RUNTIME_DIR", "runtime")):
        path = os.path.join(root, sub)
        os.makedirs(path, mode=0o700)
        os.chmod(path, 0o700)
        env[name] = path
    env.update(DISPLAY=display, WEBKIT_DISABLE_DMABUF_RENDERER="1", NO_AT_BRIDGE="1")
    read_fd, write_fd = os.pipe()
    process = subprocess.Popen(
        ["dbus-run-session", "--", "bash", "-c", f'echo $$ >&{write_fd}; exec "$0" "$@" {write_fd}>&-', executable,
         *args],
        env=env, pass_fds=[write_fd], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    os.close(write_fd)
    with os.fdopen(read_fd) as reader:
        return process, reader.readline()


@contextlib.contextmanager
def running_program(executable, display, args=()):
    """Runs the program through start_program in a fresh temporary root.

    Yields the session's process, the program's pid and a set to which the caller adds the pids it
    sees; on leaving, every one of them still alive is ended and the root removed."""
    root = tempfile.mkdtemp(prefix="quillet-bench-")
    process = None
    seen = set()
    try:
        process, line = start_program(executable, display, root, args)
        if not line.strip():
            raise RuntimeError("the program did not start")
        yield process, int(line), seen
    finally:
        if process is not None:
            seen.update(process_tree(process.pid))
        kill_group(process)
        kill_pids(pid for pid in seen if os.path.exists(f"/proc/{pid}"))
        shutil.rmtree(root, ignore_errors=True)


def one_run(executable, display, settle, title=WINDOW_TITLE, args=()):
    """Returns (ms until mapped, PSS in KiB, process names) for one start of the program."""
    with running_program(executable, display, args) as (process, program, seen):
        started = time.monotonic()
        while not window_mapped(display, title):
            if process.poll() is not None:
                raise RuntimeError(f"the program ended (exit {process.returncode}) before its window was mapped")
            if time.monotonic() - started > MAP_LIMIT:
                raise RuntimeError(f"no window titled {title!r} after {MAP_LIMIT} s")
        mapped_ms = (time.monotonic() - started) * 1000

        time.sleep(settle)
        if process.poll() is not None:
            raise RuntimeError(f"the program ended (exit {process.returncode}) while settling")
        tree = process_tree(program)
        seen.update(tree)
        total = sum(pss_kib(pid) for pid in tree)
        names = sorted(command_name(pid) for pid in tree)
        return mapped_ms, total, names


def row(cells, widths):
    return "  ".join(str(cell).ljust(width) for cell, width in zip(cells, widths))


def print_table(header, rows):
    widths = [max(len(str(line[i])) for line in [header] + rows) for i in range(len(header))]
    print(row(header, widths))
    print(row(["-" * width for width in widths], widths))
    for line in rows:
        print(row(line, widths))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    add_program_arguments(parser)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--settle", type=float, default=3.0, help="seconds after mapping before measuring PSS")
    args = parser.parse_args()
    paths = program_paths(args, "startup", "bench/minimal_window")
    if paths is None:
        return 2
    executable, minimal = paths
    if args.runs < 1:
        print("startup: --runs must be at least 1", file=sys.stderr)
        return 2

    for signum in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(signum, on_signal)

    xvfb = None
    programs = [("Quillet", executable, WINDOW_TITLE, ()),
                ("minimal GTK+WebKit window", minimal, MINIMAL_TITLE, (MINIMAL_TITLE,))]
    maps = {name: [] for name, *_ in programs}
    pss = {name: [] for name, *_ in programs}
    try:
        xvfb = Xvfb("1920x1080x24")
        for index in range(args.runs):
            for name, path, title, extra in programs:
                mapped_ms, total_kib, names = one_run(path, xvfb.display, args.settle, title, extra)
                maps[name].append(mapped_ms)
                pss[name].append(total_kib / 1024)
                print(f"run {index + 1}, {name}: mapped after {mapped_ms:.0f} ms, PSS {total_kib / 1024:.1f} MB "
                      f"over {len(names)} processes ({', '.join(names)})", flush=True)
    except (Interrupted, RuntimeError, OSError) as error:
        print(f"startup: {error}", file=sys.stderr)
        return 1
    finally:
        if xvfb is not None:
            xvfb.stop()

    def spread(values, digits):
        return (f"{statistics.median(values):.{digits}f} ({min(values):.{digits}f}-{max(values):.{digits}f})")

    print()
    print(f"Start-up, {args.runs} runs each, taking turns (Xvfb, fresh HOME, whole process tree, "
          f"PSS {args.settle:g} s after mapping); median (min-max)")
    print_table(["program", "window mapped (ms)", "PSS (MB)"],
                [[name, spread(maps[name], 0), spread(pss[name], 1)] for name, *_ in programs])
    print(f"load average: {' '.join(f'{value:.1f}' for value in os.getloadavg())}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
