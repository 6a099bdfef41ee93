"""Test support: typing or pasting into a note window of the real program and ending it at once by one of
the ways a window or the program ends, then counting what notes.json kept.

Each trial gets its own X server with openbox, HOME and data folder. The keys come from xdotool at full
speed; pastes come from a clipboard owner on the same display. Run under dbus-run-session with Debian's
/usr/bin/python3 (python3-gi for the clipboard).
"""

import contextlib
import html
import json
import os
import random
import re
import signal
import string
import subprocess
import sys
import time
from dataclasses import dataclass, field

import harness
import x11_close

HERE = os.path.dirname(os.path.abspath(__file__))
CLIPBOARD_OWNER = os.path.join(HERE, "clipboard_owner.py")
NOTE_TITLE = "Quillet note"
BOARD_TITLE = "Quillet"
# Log lines of the program itself (not of its web process) that GLib marks as warnings or criticals.
PROGRAM_LOG = re.compile(r"^\(Quillet:\d+\): [\w-]+-(WARNING|CRITICAL) \*\*")
WORD_LETTERS = string.ascii_lowercase + string.digits
# Typed once the note window opens, before each trial's own input.
FIRST_KEY = "q"
# About 40 keys a second, a fast typist's steady pace.
STEADY_KEY_MS = 25


@dataclass
class Input:
    """What a trial gives the note before it ends it: `keys` characters typed (at full speed, or `steady` at a
    typist's steady pace with no pause a save could wait for), then `paste` bytes pasted."""
    keys: int = 0
    paste: int = 0
    steady: bool = False

    def describe(self):
        parts = [f"{self.keys} keys{' steadily' if self.steady else ''}"] if self.keys else []
        if self.paste:
            parts.append(f"a {self.paste / 1e6:g} MB paste")
        return " then ".join(parts)


@dataclass
class Outcome:
    expected: int
    lost: int
    exact: bool
    log: list = field(default_factory=list)
    typed: int = 0
    pasted: int = 0
    # How long the typing took.
    seconds: float = 0.0
    # The program ended of itself with a failure (an exit status or a signal) instead of as the trial ended it.
    died: bool = False


def typed_text(count, rng):
    """`count` characters of short words and single spaces (none at either end)."""
    words, length = [], 0
    while length < count:
        word = "".join(rng.choice(WORD_LETTERS) for _ in range(rng.randint(1, 9)))
        words.append(word)
        length += len(word) + 1
    return " ".join(words)[:count].strip()


def pasted_text(size, rng):
    """About `size` characters in lines of 79 letters and spaces."""
    line = "".join(rng.choice(string.ascii_lowercase + "  ") for _ in range(79))
    return "\n".join(line for _ in range(max(1, size // 80)))


def note_text(markup):
    """The text of the stored note html: line breaks and block edges as line feeds, entities decoded."""
    text = re.sub(r"<br\s*/?>|</?div>", "\n", markup or "")
    text = re.sub(r"<[^>]*>", "", text)
    return html.unescape(text).replace("\xa0", " ")


def line_free(text):
    """The text without line feeds: a note keeps a long paste's lines as blocks, a short one's as breaks."""
    return text.replace("\n", "")


def characters_lost(expected, stored):
    """Characters of `expected` missing from `stored`: all but the longest common start and end."""
    start = len(os.path.commonprefix([expected, stored]))
    end = len(os.path.commonprefix([expected[start:][::-1], stored[start:][::-1]]))
    return len(expected) - start - end


def command_name(pid):
    try:
        with open(f"/proc/{pid}/comm") as comm:
            return comm.read().strip()
    except FileNotFoundError:
        return None


def children_of(pid):
    """Process ids of the process's children."""
    found = set()
    with contextlib.suppress(FileNotFoundError):
        for task in os.listdir(f"/proc/{pid}/task"):
            with contextlib.suppress(FileNotFoundError):
                with open(f"/proc/{pid}/task/{task}/children") as children:
                    found.update(int(child) for child in children.read().split())
    return found


def child_named(pid, name):
    """The id of a child of the process with that command name (cut as the kernel keeps it), or None."""
    return next((child for child in children_of(pid) if command_name(child) == name[:15]), None)


def read_json(path, default):
    try:
        with open(path) as stored:
            return json.load(stored)
    except (FileNotFoundError, ValueError):
        return default


class Clipboard:
    """Owns the X clipboard of the environment's display with `text` while in use."""

    def __init__(self, environment, text):
        self.path = environment.path("clipboard.txt")
        with open(self.path, "w", encoding="utf-8") as source:
            source.write(text)
        self.process = environment.start(["/usr/bin/python3", CLIPBOARD_OWNER, self.path], stdout=subprocess.PIPE,
                                         text=True)
        if self.process.stdout.readline().strip() != "ready":
            harness.kill_group(self.process)
            raise RuntimeError("the clipboard owner did not start")

    def close(self):
        harness.kill_group(self.process)


class NoteSession:
    """The program on its own display with openbox, one captured note window whose editor has the focus."""

    def __init__(self, program, driven=False, guard=harness.STARTUP_LIMIT, own_bus=False):
        self.program = program
        self.guard = guard
        self.stack = contextlib.ExitStack()
        self.env = harness.Environment()
        self.stack.callback(self.env.close)
        manager = harness.start_window_manager(self.env)
        self.stack.callback(harness.kill_group, manager)
        self.log_path = self.env.path("program.log")
        self.page = None
        if driven:
            # Started by WebKitWebDriver, so the board page can be asked to call commands.
            driver = harness.Driver(self.env)
            self.stack.callback(driver.stop)
            self.page = driver.session(program, "Quillet")
            self.stack.callback(self.quit_page)
            self.pid = int(self.env.run(["xdotool", "getwindowpid", harness.find_window(self.env, BOARD_TITLE)]))
            self.process = None
        elif own_bus:
            # Under a session bus of its own, as scripts/run starts it, so that a trial can end the bus too.
            log = open(self.log_path, "w")
            self.stack.callback(log.close)
            runner = self.env.start(["dbus-run-session", "--", program], stdout=log, stderr=subprocess.STDOUT)
            self.stack.callback(harness.kill_group, runner)
            self.pid = harness.wait_until(lambda: child_named(runner.pid, os.path.basename(program)), "the program")
            self.bus = harness.wait_until(lambda: child_named(runner.pid, "dbus-daemon"), "the session bus")
            self.process = None
        else:
            log = open(self.log_path, "w")
            self.stack.callback(log.close)
            self.process = self.env.start([program], stdout=log, stderr=subprocess.STDOUT)
            self.stack.callback(harness.kill_group, self.process)
            self.pid = self.process.pid
        self.board = harness.find_window(self.env, BOARD_TITLE)
        self.note_id = None
        self.window = None
        self.typed = 0
        self.seconds = 0.0

    def quit_page(self):
        from selenium.common.exceptions import WebDriverException

        with contextlib.suppress(WebDriverException):
            self.page.quit()

    def data(self, name):
        return self.env.path("data", "com.quillet.app", name)

    def notes(self):
        return read_json(self.data("notes.json"), {"notes": []})["notes"]

    def stored_text(self):
        return note_text(next((n["html"] for n in self.notes() if n["id"] == self.note_id), ""))

    def wait(self, predicate, what):
        return harness.wait_until(predicate, what, self.guard)

    def capture(self):
        """Quick capture opens a note window; its editor gets the focus by a click, as a user's would."""
        self.env.run(["xdotool", "key", "ctrl+shift+n"])
        self.wait(lambda: len(self.notes()) == 1, "the captured note")
        self.note_id = self.notes()[0]["id"]
        self.window = harness.find_window(self.env, NOTE_TITLE)
        layout = lambda: read_json(self.data("layout.json"), {})  # noqa: E731
        # The page has loaded its note once it wrote its first layout entry.
        self.wait(lambda: layout().get(self.note_id, {}).get("open") is True, "the first layout entry")
        # One key, stored, shows the editor has the focus before the trial's input.
        self.click(self.window, 60, 90)
        self.env.run(["xdotool", "type", FIRST_KEY])
        self.wait(self.stored_text, "the first key in notes.json")
        self.first = self.stored_text()

    def click(self, window, x, y):
        self.env.run(["xdotool", "mousemove", "--window", window, str(x), str(y), "click", "1"])

    def give(self, given, rng):
        """Types and pastes into the focused editor at full speed; the text the note should end with."""
        typed = typed_text(given.keys, rng) if given.keys else ""
        if typed:
            started = time.monotonic()
            delay = STEADY_KEY_MS if given.steady else 0
            self.env.run(["xdotool", "type", "--delay", str(delay), typed], timeout=self.guard)
            self.seconds = time.monotonic() - started
        self.typed = len(typed)
        expected = self.first + typed
        if given.paste:
            text = pasted_text(given.paste, rng)
            clipboard = Clipboard(self.env, text)
            self.stack.callback(clipboard.close)
            self.env.run(["xdotool", "key", "ctrl+v"])
            expected += text
        return expected

    def board_call(self, command):
        """A command called from the board page; the page may go before the answer."""
        from selenium.common.exceptions import WebDriverException

        with contextlib.suppress(WebDriverException, harness.PageError):
            harness.run_async(self.page, "await hostBridge.invoke(args[0]);", command)

    def died(self):
        """Whether the program ended with a failure status or by a signal (unknown, so False, when it is not this
        session's own child)."""
        return self.process is not None and self.process.poll() not in (None, 0)

    def program_ended(self):
        if self.process is not None:
            return self.process.poll() is not None
        try:
            with open(f"/proc/{self.pid}/stat") as stat:
                return stat.read().rsplit(")", 1)[1].split()[0] == "Z"
        except FileNotFoundError:
            return True

    def web_processes(self):
        """Process ids of the program's web processes."""
        return {pid for pid in children_of(self.pid) if command_name(pid) == "WebKitWebProces"}

    def gone(self, window):
        """Whether the X window no longer exists. (A search by title can come back empty for a moment while
        other windows change, which would end the wait before the close has.)"""
        found = subprocess.run(["xwininfo", "-id", window], env=self.env.env, capture_output=True, text=True)
        return found.returncode != 0 and "No such window" in found.stderr

    def program_log(self):
        if not os.path.exists(self.log_path):
            return []
        with open(self.log_path, errors="replace") as log:
            return [line.rstrip("\n") for line in log if PROGRAM_LOG.match(line)]

    def close(self):
        self.stack.close()


@dataclass
class ClosePath:
    name: str
    # (session) -> None: ends the note window or the program at once.
    end: object
    # (session) -> None: waits until what `end` started has finished.
    wait: object
    # (session) -> None: runs before the input.
    prepare: object = None
    driven: bool = False

def close_with_keys(session):
    session.env.run(["xdotool", "key", "alt+F4"])


def close_with_message(session):
    x11_close.close_window(session.env.xvfb.display, session.window)


def close_with_button(session):
    width = int(re.search(r"Width:\s+(\d+)", session.env.run(["xwininfo", "-id", session.window])).group(1))
    # The rightmost bar button: "Close (the note is kept)".
    session.click(session.window, width - 17, 16)


def signal_program(number):
    return lambda session: os.kill(session.pid, number)


def signal_group(number):
    """As a terminal's hang-up or a logout: the program and its web processes at once."""
    return lambda session: os.killpg(session.pid, number)


def kill_web_processes(session):
    session.before_restart = session.web_processes()
    for pid in session.before_restart:
        with contextlib.suppress(ProcessLookupError):
            os.kill(pid, signal.SIGKILL)


def web_process_again(session):
    session.wait(lambda: session.web_processes() - session.before_restart, "a new web process")


def seconds_lost(outcome):
    """The stretch of the trial's steady typing that its lost characters stand for."""
    return outcome.lost * outcome.seconds / outcome.typed if outcome.typed else 0.0


def close_board_first(session):
    x11_close.close_window(session.env.xvfb.display, session.board)
    session.wait(lambda: session.gone(session.board), "the board to close")


def restart_program(session):
    session.before_restart = session.web_processes()
    session.board_call("plugin:process|restart")


def destroy_x_window(session):
    session.env.run(["xdotool", "windowclose", session.window])


def window_gone(session):
    session.wait(lambda: session.gone(session.window), "the note window to close")


def program_gone(session):
    session.wait(session.program_ended, "the program to end")


def program_again(session):
    """The restarted program (the same process, a new image) has a web process of its own and shows its board."""
    session.wait(lambda: session.web_processes() - session.before_restart and
                 harness.visible_windows(session.env, BOARD_TITLE), "the restarted program's board")


def board_closed_then_program_gone(session):
    """The destroyed window's close goes on unseen: closing the board too ends the program once both are done."""
    # A program that has died took its board with it.
    with contextlib.suppress(x11_close.WindowGone):
        x11_close.close_window(session.env.xvfb.display, session.board)
    program_gone(session)


def stop_program(session):
    os.kill(session.pid, signal.SIGSTOP)


def destroy_x_window_then_go_on(session):
    """The note window destroyed while the program is stopped: going on, it answers the keys it had not read yet on
    an X window that is gone, before it reads of the destruction."""
    try:
        destroy_x_window(session)
    finally:
        os.kill(session.pid, signal.SIGCONT)


# The whole process group ends at once: the web processes with the program, so nothing can be saved then.
GROUP_ENDS = [
    ClosePath("terminal hang-up", signal_group(signal.SIGHUP), program_gone),
    ClosePath("group SIGTERM", signal_group(signal.SIGTERM), program_gone),
]

CLOSE_PATHS = [
    ClosePath("Alt+F4", close_with_keys, window_gone),
    ClosePath("WM_DELETE", close_with_message, window_gone),
    ClosePath("close button", close_with_button, window_gone),
    ClosePath("SIGTERM", signal_program(signal.SIGTERM), program_gone),
    ClosePath("SIGHUP", signal_program(signal.SIGHUP), program_gone),
    ClosePath("last window", close_with_message, program_gone, prepare=close_board_first),
    ClosePath("restart", restart_program, program_again, driven=True),
    ClosePath("windowclose", destroy_x_window, board_closed_then_program_gone),
]

# The windowclose race made certain: the keys reach the program only after its window has gone.
WINDOWCLOSE_WHILE_STOPPED = ClosePath("windowclose while stopped", destroy_x_window_then_go_on,
                                      board_closed_then_program_gone, prepare=stop_program)


class SetupFailed(Exception):
    """The trial could not begin (display, window manager, program or note window); nothing was typed."""


def run_trial(program, path, given, rng, guard=harness.STARTUP_LIMIT):
    """One trial of `given` then `path`; the characters the note should hold and those it lost."""
    try:
        session = NoteSession(program, driven=path.driven, guard=guard)
    except (RuntimeError, AssertionError, OSError, subprocess.SubprocessError) as error:
        raise SetupFailed(str(error)) from error
    try:
        try:
            session.capture()
            if path.prepare:
                path.prepare(session)
        except (RuntimeError, AssertionError, OSError, subprocess.SubprocessError) as error:
            raise SetupFailed(str(error)) from error
        expected = session.give(given, rng)
        path.end(session)
        path.wait(session)
        expected, stored = line_free(expected), line_free(session.stored_text())
        return Outcome(len(expected), characters_lost(expected, stored), stored == expected, session.program_log(),
                       typed=session.typed, pasted=len(expected) - len(session.first) - session.typed,
                       seconds=session.seconds, died=session.died())
    finally:
        session.close()


def busy_loops(count):
    """`count` processes spinning on a core each, at ordinary priority; end them with stop_busy_loops."""
    return [subprocess.Popen([sys.executable, "-c", "while True: pass"], start_new_session=True)
            for _ in range(count)]


def stop_busy_loops(loops):
    for loop in loops:
        harness.kill_group(loop)


def seeded(*parts):
    return random.Random("/".join(str(p) for p in parts))
