"""Pages of the real program that must come through what happens around them: the board closing while a
captured note's page loads, pages asking for sizes no screen holds, and the web process that every page shares."""

import contextlib
import os
import subprocess
import unittest

import harness
import x11_close
from harness import wait_until
from test_app import QUILLET
from test_note_window import NoteWindowCase, read_json

TYPED = "Call the plumber"
SCREEN = (1280, 1024)  # the harness's Xvfb screen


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

    def type_into(self, window, text):
        """Clicks the note window's editor, below its bar and toolbar, and types."""
        self.xdotool("mousemove", "--window", window, 60, 90, "click", 1)
        self.xdotool("type", "--delay", 20, text)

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
                window = desktop.wait_for_note_page(note_id)
                desktop.type_into(window, TYPED)
                wait_until(lambda: TYPED in desktop.stored_html(note_id), f"the typing in notes.json (trial {trial})")
                self.assertEqual(harness.visible_windows(desktop.env, "Quillet"), [], "the board closed")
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
        note_id, note = self.capture()
        self.click(note, 60, 90)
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


if __name__ == "__main__":
    unittest.main()
