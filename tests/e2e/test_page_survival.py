"""Pages of the real program that must come through what happens around them: the board closing while a
captured note's page loads, pages asking for sizes no screen holds, and the web process that every page shares."""

import contextlib
import json
import os
import re
import signal
import subprocess
import unittest

import harness
import x11_close
from harness import wait_until
from test_app import QUILLET
from test_note_window import NoteWindowCase, read_json

TYPED = "Call the plumber"
PROBE = "~"
SCREEN = (1280, 1024)  # the harness's Xvfb screen


def type_probe(environment, window, stored_html):
    """Clicks into the note's editor, goes to its end and types PROBE, until PROBE is stored.

    The page may subscribe (and write its layout entry) before its note is shown, so that entry alone does not
    mean the editor is there; once the probe is stored, the editor is there and has the keyboard focus."""
    def probe_stored():
        environment.run(["xdotool", "mousemove", "--window", window, "60", "90", "click", "1"])
        environment.run(["xdotool", "key", "ctrl+End", "asciitilde"])
        with contextlib.suppress(AssertionError):
            return wait_until(lambda: PROBE in (stored_html() or ""), "the probe", limit=5)
        return False

    wait_until(probe_stored, "the note's editor")


class Desktop:
    """A fresh display with openbox, and Quillet started the ordinary way with its standard error in a file."""

    def __init__(self, stack):
        self.env = harness.Environment()
        stack.callback(self.env.close)
        manager = harness.start_window_manager(self.env)
        stack.callback(harness.kill_group, manager)
        self.stderr_path = self.env.path("stderr.log")
        with open(self.stderr_path, "w") as stderr:
            self.process = self.env.start([QUILLET], stdout=subprocess.DEVNULL, stderr=stderr)
        stack.callback(harness.kill_group, self.process)

    def data(self, name):
        return self.env.path("data", "com.quillet.app", name)

    def notes(self):
        return read_json(self.data("notes.json"), {"notes": []})["notes"]

    def layout(self):
        return read_json(self.data("layout.json"), {})

    def stored_html(self, note_id):
        return next((note["html"] for note in self.notes() if note["id"] == note_id), None)

    def stderr(self):
        with open(self.stderr_path) as stderr:
            return stderr.read()

    def xdotool(self, *args):
        self.env.run(["xdotool", *map(str, args)])

    def wait_for_note_page(self, note_id):
        """The note's window once its page runs: the page writes its first layout entry when it has subscribed."""
        window = harness.find_window(self.env, "Quillet note")
        wait_until(lambda: self.layout().get(note_id, {}).get("open") is True, f"the page of {note_id}")
        return window


class CaptureAsTheBoardClosesTests(unittest.TestCase):
    """Ctrl+Shift+N and, at once, the board's close: the new note's page loads while the board's page goes."""

    TRIALS = 6

    def test_the_captured_note_comes_up_and_keeps_what_is_typed(self):
        self.assertTrue(os.access(QUILLET, os.X_OK), "set QUILLET_EXE to the Quillet executable")
        for trial in range(self.TRIALS):
            with contextlib.ExitStack() as stack:
                desktop = Desktop(stack)
                board = harness.find_window(desktop.env, "Quillet")
                desktop.xdotool("key", "ctrl+shift+n")
                x11_close.close_window(desktop.env.xvfb.display, board)

                wait_until(lambda: len(desktop.notes()) == 1, f"the captured note (trial {trial})")
                note_id = desktop.notes()[0]["id"]
                # First: a window search while a window is being destroyed can fail on the X error.
                wait_until(lambda: not harness.visible_windows(desktop.env, "Quillet"), f"the board to close ({trial})")
                window = desktop.wait_for_note_page(note_id)
                type_probe(desktop.env, window, lambda: desktop.stored_html(note_id))
                desktop.xdotool("type", "--delay", 20, TYPED)
                wait_until(lambda: TYPED in desktop.stored_html(note_id), f"the typing in notes.json (trial {trial})")
            print(f"trial {trial + 1} of {self.TRIALS}: the note came up and stored its typing", flush=True)


class OversizeTests(NoteWindowCase):
    """Sizes past every screen, asked for by pages: the web view of a window that large cannot be drawn."""

    def before_launch(self):
        manager = harness.start_window_manager(self.env)
        self.addCleanup(harness.kill_group, manager)

    def set_size(self, width, height, unit):
        self.js("await hostBridge.invoke('plugin:window|set_size', {width: args[0], height: args[1], unit: args[2]});",
                width, height, unit)

    def test_typing_just_before_the_board_asks_for_40000_pixels_is_stored(self):
        _, note = self.capture()
        type_probe(self.env, note, lambda: self.notes()[0]["html"])
        self.env.run(["xdotool", "type", "--delay", "20", TYPED])
        self.set_size(40000, 40000, "logical")
        wait_until(lambda: TYPED in self.notes()[0]["html"], "the typing in notes.json")
        wait_until(lambda: harness.window_geometry(self.env, self.window) == SCREEN, "the board as large as the screen")
        self.assertEqual(self.js("return document.documentElement.dataset.view;"), "board")

    def test_each_way_a_page_sizes_a_window_stops_at_the_screen(self):
        def open_placed_note():
            self.js("await hostBridge.invoke('open_note_window', {id: 'far', geo: {x: 0, y: 0, w: 4294967295, h: 40000}});")
            return harness.find_window(self.env, "Quillet note")

        cases = [
            ("the board in logical pixels", lambda: self.set_size(40000, 40000, "logical") or self.window),
            ("the board in physical pixels", lambda: self.set_size(1e12, 40000, "physical") or self.window),
            ("a note window from its saved geometry", open_placed_note),
        ]
        for name, act in cases:
            with self.subTest(name):
                self.set_size(700, 500, "logical")
                wait_until(lambda: harness.window_geometry(self.env, self.window) == (700, 500), "the board at 700 x 500")
                window = act()
                wait_until(lambda: harness.window_geometry(self.env, window) == SCREEN, "the window as large as the screen")
                # The pages still answer: their web process lives.
                self.assertEqual(self.js("return document.documentElement.dataset.view;"), "board")


def web_processes(program_pid):
    """Pids of the program's WebKit web processes."""
    listed = subprocess.run(["pgrep", "-P", str(program_pid), "-a"], capture_output=True, text=True).stdout
    return [int(line.split()[0]) for line in listed.splitlines() if "WebKitWebProcess" in line]


def layout_write(path):
    """Which write of layout.json is on disk: the store replaces the file at each write."""
    with contextlib.suppress(FileNotFoundError):
        return os.stat(path).st_ino
    return None


def kill_web_process(program_pid):
    processes = web_processes(program_pid)
    assert len(processes) == 1, processes
    os.kill(processes[0], signal.SIGKILL)


def stored_note(note_id, html):
    return {"id": note_id, "html": html, "checklist": [], "strokes": [], "tags": [], "color": "sun", "pinned": False,
            "collapsed": False, "createdAt": 1781600000000, "updatedAt": 1781600000000}


class WebProcessEndTests(NoteWindowCase):
    """The web process that every page shares is killed: every page is loaded again and works as before.

    The WebDriver session ends with the process; after that the pages are reached the way a user reaches them."""

    def before_launch(self):
        manager = harness.start_window_manager(self.env)
        self.addCleanup(harness.kill_group, manager)
        os.makedirs(os.path.dirname(self.data("notes.json")))
        with open(self.data("notes.json"), "w") as stored:
            json.dump({"notes": [stored_note("a", "Alpha stored"), stored_note("b", "Beta stored")], "version": 1}, stored)

    def program_stderr(self):
        # The driver starts the program with its own output streams.
        with open(self.env.path("webdriver.log")) as log:
            return log.read()

    def test_the_board_and_each_note_window_come_back_with_their_notes(self):
        pid = int(self.env.run(["xdotool", "getwindowpid", self.window]))
        # Away from the board's cards, which start at its top left.
        self.js("await hostBridge.invoke('open_note_window', {id: 'a', geo: {x: 940, y: 600, w: 320, h: 340}});")
        note = self.note_window()
        wait_until(lambda: self.layout().get("a", {}).get("open") is True, "the page of note a")
        # Where the board shows the Open button of note b's card.
        open_b = wait_until(lambda: self.js(
            "for (const card of document.querySelectorAll('article.card')) {"
            "  if (card.querySelector('h3').textContent !== 'Beta stored') continue;"
            "  const r = Array.from(card.querySelectorAll('button')).find((b) => b.textContent === 'Open')"
            "    .getBoundingClientRect();"
            "  return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)];"
            "}"
            "return null;"), "note b's card on the board")

        before = layout_write(self.data("layout.json"))
        kill_web_process(pid)
        wait_until(lambda: "web process ended (crashed); loading the pages of " in self.program_stderr(), "the line")
        line = next(l for l in self.program_stderr().splitlines() if l.startswith("web process ended"))
        self.assertEqual(sorted(line.split(" of ", 1)[1].removesuffix(" again").split(", ")), ["main", "note-a"], line)

        # The note window's page runs again (it writes its layout entry) and shows the stored note: what is
        # typed now joins the stored text.
        wait_until(lambda: layout_write(self.data("layout.json")) != before, "the page of note a again")
        type_probe(self.env, note, lambda: self.notes()[0]["html"])
        self.assertRegex(self.notes()[0]["html"], f"^Alpha stored{re.escape(PROBE)}+$")

        # The board shows its cards again: Open on note b's card opens b's window, whose page runs.
        def open_note_b():
            self.env.run(["xdotool", "windowactivate", "--sync", self.window])
            self.click(self.window, *open_b)
            return self.layout().get("b", {}).get("open") is True

        wait_until(open_note_b, "note b opened from its card")
        self.assertEqual(len(web_processes(pid)), 1)
        self.assertEqual(self.program_stderr().count("web process ended"), 1)


class WebProcessLoopTests(unittest.TestCase):
    """A web process that keeps ending is not started again without end."""

    RELOADS = 3  # within a minute; the next end leaves the pages empty

    def test_after_three_ends_within_a_minute_the_pages_stay_empty_and_new_windows_still_work(self):
        self.assertTrue(os.access(QUILLET, os.X_OK), "set QUILLET_EXE to the Quillet executable")
        stack = contextlib.ExitStack()
        self.addCleanup(stack.close)
        desktop = Desktop(stack)
        pid = desktop.process.pid
        harness.find_window(desktop.env, "Quillet")
        desktop.xdotool("key", "ctrl+shift+n")
        wait_until(lambda: len(desktop.notes()) == 1, "the captured note")
        desktop.wait_for_note_page(desktop.notes()[0]["id"])

        layout = desktop.data("layout.json")
        for end in range(1, self.RELOADS + 1):
            before = layout_write(layout)
            # Killed only once its pages run: a process killed while it starts takes the program with it
            # (WebKit's own fatal error).
            kill_web_process(pid)
            wait_until(lambda: desktop.stderr().count("web process ended (crashed); loading the pages of ") == end,
                       f"reload {end}")
            wait_until(lambda: layout_write(layout) != before, f"the note's page after reload {end}")

        kill_web_process(pid)
        wait_until(lambda: "stay empty" in desktop.stderr(), "the pages left empty")
        self.assertIn(f"web process ended (crashed), {self.RELOADS + 1} times within a minute; the pages of ",
                      desktop.stderr())
        self.assertEqual(web_processes(pid), [])

        # A window opened afterwards gets a process and a page of its own.
        desktop.xdotool("key", "ctrl+shift+n")
        wait_until(lambda: len(desktop.notes()) == 2, "the second captured note")
        new_id = desktop.notes()[1]["id"]
        wait_until(lambda: desktop.layout().get(new_id, {}).get("open") is True, "the new note's page")
        self.assertIsNone(desktop.process.poll())


if __name__ == "__main__":
    unittest.main()
