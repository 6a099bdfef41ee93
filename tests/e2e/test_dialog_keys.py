"""Dialogs and menus by keyboard, with the keys the X server delivers: the delete question starts on Cancel with
its focus ring, every dialog keeps Tab inside and answers Escape and Enter, the header menus move with the arrow
keys and close on Escape or a press outside."""

import os
import subprocess
import time
import unittest

from test_app import GUARD, QUILLET
from test_board import note, write_note_file
from user_case import CENTRE, EVENTS_SEEN, UserCase, wait_until

FOOTER = "1 note · saved only on this computer · quick capture Ctrl+Shift+N"
IN_DIALOG = "return !!document.activeElement.closest('[aria-modal=true]');"
RING = ("const s = getComputedStyle(document.activeElement);"
        "return s.outlineStyle !== 'none' && parseFloat(s.outlineWidth) > 0;")


class DialogCase(UserCase):

    def dialog_count(self):
        return self.js("return document.querySelectorAll('[aria-modal=true]').length;")

    def assert_keeps_tab(self, window, stops):
        """Tab and Shift+Tab go round the dialog's `stops` (names, in order) and never leave it."""
        start = self.focused()
        seen = []
        for key in ("Tab",) * len(stops) + ("shift+Tab",):
            self.keys(window, key)
            seen.append(self.focused())
            self.assertTrue(self.js(IN_DIALOG), f"the focus left the dialog after {key}")
        at = stops.index(start)
        forward = [stops[(at + step) % len(stops)] for step in range(1, len(stops) + 1)]
        self.assertEqual(seen, forward + [stops[(at - 1) % len(stops)]])

    def dialog_stops(self):
        return self.js("return Array.from(document.querySelectorAll('[aria-modal=true] button'),"
                       "  (button) => button.textContent);")


class DialogKeyTests(DialogCase):

    def before_launch(self):
        self.seed([note("g1", "<p>Groceries</p>")])

    def ask_to_delete(self, window, selector):
        self.point(window, selector)
        wait_until(lambda: self.dialog_count() == 1, "the delete question")
        wait_until(lambda: self.focused() == "Cancel", "the focus on Cancel")
        self.assertTrue(self.js(RING), "no focus ring on Cancel")

    def test_the_delete_question_starts_on_cancel_on_the_board_and_in_the_note_window(self):
        self.wait_for_text(".board-foot", FOOTER)
        self.ask_to_delete(self.window, ".card .mini[title='Delete note']")
        self.keys(self.window, "Return")
        wait_until(lambda: self.dialog_count() == 0, "the question answered")
        self.assertEqual([n["id"] for n in self.stored_notes()], ["g1"])

        window = self.open_note_window("g1")
        self.ask_to_delete(window, "button[title='Delete note']")
        self.assert_keeps_tab(window, ["Cancel", "OK"])
        self.keys(window, "Escape")
        wait_until(lambda: self.dialog_count() == 0, "the question cancelled by Escape")
        self.assertEqual([n["id"] for n in self.stored_notes()], ["g1"])

        # Enter answers with the focused button.
        self.ask_to_delete(window, "button[title='Delete note']")
        self.keys(window, "Tab", "Return", wait=False)
        wait_until(lambda: self.stored_notes() == [], "the note deleted by OK")

    def test_the_about_and_coming_soon_dialogs_take_the_keyboard(self):
        self.wait_for_text(".board-foot", FOOTER)
        self.point(self.window, ".btn.ghost", "About")
        wait_until(lambda: self.focused() == "Close", "the focus on Close")
        self.assert_keeps_tab(self.window, self.dialog_stops())
        self.keys(self.window, "Escape")
        wait_until(lambda: self.dialog_count() == 0, "the about dialog closed by Escape")
        self.assertEqual(self.focused(), "About")

        # From the menu by keyboard alone: the coming-soon dialog's OK takes Enter.
        self.point(self.window, ".btn", "Import ▾")
        self.keys(self.window, "Down", "Return")
        wait_until(lambda: self.dialog_count() == 1, "the coming-soon dialog")
        self.assertEqual(self.focused(), "OK")
        self.assert_keeps_tab(self.window, ["OK"])
        self.keys(self.window, "Return")
        wait_until(lambda: self.dialog_count() == 0, "the coming-soon dialog closed by Enter")
        self.point(self.window, ".btn", "Import ▾")
        self.keys(self.window, "End", "Return")
        wait_until(lambda: self.dialog_count() == 1, "the coming-soon dialog again")
        self.assertIn("Sticky Notes app on Windows", self.texts(".modal")[0])
        self.keys(self.window, "Escape")
        wait_until(lambda: self.dialog_count() == 0, "the coming-soon dialog closed by Escape")

    def test_the_header_menus_work_as_menus(self):
        self.wait_for_text(".board-foot", FOOTER)
        self.point(self.window, ".btn", "Import ▾")
        wait_until(lambda: self.focused() == "From a Quillet file…", "the first entry focused")
        moves = []
        for key in ("Down", "Down", "Down", "End", "Home", "Up"):
            self.keys(self.window, key)
            moves.append(self.focused())
        mac, windows, quillet = "From Mac Stickies…", "From Windows Sticky Notes…", "From a Quillet file…"
        self.assertEqual(moves, [mac, windows, quillet, windows, quillet, windows])
        self.keys(self.window, "Escape")
        wait_until(lambda: self.texts("[role=menu]") == [], "the menu closed by Escape")
        self.assertEqual(self.focused(), "Import ▾")

        # One menu at a time; a press outside closes it.
        self.point(self.window, ".btn", "Export ▾")
        self.point(self.window, ".btn", "Import ▾")
        wait_until(lambda: len(self.texts("[role=menu]")) == 1, "one menu")
        self.assertEqual(self.js("return document.querySelector('[role=menu]').getAttribute('aria-label');"),
                         "Import ▾")
        self.point(self.window, ".board-foot")
        wait_until(lambda: self.texts("[role=menu]") == [], "the menu closed by a press outside")


class KeysBehindDialogTests(DialogCase):
    """Keys typed from the press that asks the delete question on, at full speed, reach nothing behind it: not the
    note's text, nor the board's search or its shortcuts. Escape among them still answers it."""

    def before_launch(self):
        self.seed([note("g1", "<p>Groceries</p>")])

    def type_under_question(self, window, selector, keys):
        """Presses the delete button, and once the page has the press lets go of it and types `keys` and Escape in one
        go, as fast as the X server takes them. (Keys typed before the press reaches the page are beyond its reach.)"""
        before = self.keys_seen()
        presses = self.js(EVENTS_SEEN, "mousedown")
        x, y = wait_until(lambda: self.js(CENTRE, selector, None), selector)
        self.xdotool("windowfocus", "--sync", window)
        # Past the double-click time: the view takes a third quick press on one spot as part of a triple
        # click, and the page sees no press of its own.
        time.sleep(0.6)
        self.xdotool("mousemove", "--window", window, str(x), str(y), "mousedown", "1")
        wait_until(lambda: self.js(EVENTS_SEEN, "mousedown") > presses, "the page to take the press")
        self.xdotool("mouseup", "1", "key", "--delay", "0", *keys, "Escape")
        wait_until(lambda: self.keys_seen() >= before + len(keys) + 1, "the page to take the keys")
        wait_until(lambda: self.dialog_count() == 0, "the question cancelled by Escape")

    def test_on_the_board(self):
        self.wait_for_text(".board-foot", FOOTER)
        self.point(self.window, "#search")
        for keys in (("a", "b", "c"), ("ctrl+f", "a", "b", "c"), ("ctrl+n",)):
            with self.subTest(keys=keys):
                self.type_under_question(self.window, ".card .mini[title='Delete note']", keys)
                self.assertEqual(self.js("return document.getElementById('search').value;"), "")
                self.assertEqual([n["id"] for n in self.stored_notes()], ["g1"])
                self.assertEqual(self.texts(".card h3"), ["Groceries"])

    def test_in_the_note_window(self):
        window = self.open_note_window("g1")
        wait_until(lambda: self.focused() == "Note text", "the caret in the editor")
        # A typed word saved first, so that Ctrl+Z behind the question would have something to undo.
        self.keys(window, "End", "space", "m", "i", "l", "k")
        wait_until(lambda: "milk" in self.stored_notes()[0]["html"], "the word saved")
        saved = self.stored_notes()[0]["html"]
        # Enter on the question answers it as Cancel; typed into the note it would start a line.
        for keys in (("a", "b", "c"), ("ctrl+z",), ("Return",)):
            with self.subTest(keys=keys):
                self.type_under_question(window, "button[title='Delete note']", keys)
                # The caret is back in the text: what is typed now is saved, and nothing from before it.
                self.keys(window, "z")
                wait_until(lambda: self.stored_notes()[0]["html"] != saved, "the next key saved")
                self.assertEqual(self.stored_notes()[0]["html"], saved.replace("</p>", "z</p>"))
                self.assertEqual(self.js("return document.querySelector('.editor').innerHTML;"),
                                 saved.replace("</p>", "z</p>"))
                self.keys(window, "BackSpace")
                wait_until(lambda: self.stored_notes()[0]["html"] == saved, "the next key taken back")


class ImportPreviewKeyTests(DialogCase):
    """The preview of a file opened with the program: Enter imports, Escape cancels."""

    def before_launch(self):
        self.folder = self.env.path("home")
        write_note_file(os.path.join(self.folder, "Shopping.quillet"), [note("s1", "<p>Groceries</p>")])
        self.launch_args = (os.path.join(self.folder, "Shopping.quillet"),)

    def launch_again(self):
        second = subprocess.run([QUILLET, "Shopping.quillet"], cwd=self.folder, env=self.env.env, capture_output=True,
                                text=True, timeout=GUARD)
        self.assertEqual(second.returncode, 0, second.stderr)

    def test_escape_cancels_and_enter_imports(self):
        self.wait_for_text("#imp-title", "Import 1 note?")
        wait_until(lambda: self.focused() == "Import", "the focus on Import")
        self.assertTrue(self.js(RING), "no focus ring on Import")
        self.assert_keeps_tab(self.window, ["Import", "Cancel"])
        self.keys(self.window, "Escape")
        wait_until(lambda: self.texts(".modal") == [], "the preview cancelled by Escape")
        self.assertEqual(self.stored_notes(), [])

        self.launch_again()
        self.wait_for_text("#imp-title", "Import 1 note?")
        wait_until(lambda: self.focused() == "Import", "the focus on Import again")
        self.keys(self.window, "Return")
        self.wait_for_text(".toast", "Imported 1 note.")
        self.assertEqual(len(self.stored_notes()), 1)


if __name__ == "__main__":
    unittest.main()
