"""Typing in a note window survives every way the window or the program ends: the page's save on unload
finishes first. Each test ends the window within moments of the last key, well inside the page's own save delay."""

import os
import signal
import unittest

import harness
import x11_close
from selenium.common.exceptions import WebDriverException
from test_note_window import NoteWindowCase, wait_until

TYPED = "Buy oat milk"


def ended(pid):
    """Whether the process is gone (or only waits for its parent to collect it)."""
    try:
        with open(f"/proc/{pid}/stat") as stat:
            return stat.read().rsplit(")", 1)[1].split()[0] == "Z"
    except FileNotFoundError:
        return True


class CloseSaveTests(NoteWindowCase):

    def setUp(self):
        super().setUp()
        self.pid = int(self.env.run(["xdotool", "getwindowpid", self.window]))

    def type_in_a_note(self):
        note_id, window = self.capture()
        self.click(window, 60, 90)
        self.env.run(["xdotool", "type", "--delay", "20", TYPED])
        return note_id, window

    def stored_html(self, note_id):
        return next((n["html"] for n in self.notes() if n["id"] == note_id), None)

    def board_call(self, command):
        """Calls a command from the board page; the page may go before its answer arrives."""
        try:
            self.js("await hostBridge.invoke(args[0]);", command)
        except WebDriverException:
            pass

    def assert_kept_when_the_program_ends(self, end):
        note_id, _ = self.type_in_a_note()
        end()
        wait_until(lambda: ended(self.pid), "the program to end")
        self.assertIn(TYPED, self.stored_html(note_id))

    def test_window_manager_close(self):
        note_id, window = self.type_in_a_note()
        x11_close.close_window(self.env.xvfb.display, window)
        wait_until(lambda: not harness.visible_windows(self.env, "Quillet note"), "the note window to close")
        self.assertIn(TYPED, self.stored_html(note_id))
        self.assertEqual(harness.visible_windows(self.env, "Quillet"), [self.window])

    def test_quit(self):
        self.assert_kept_when_the_program_ends(lambda: self.board_call("plugin:process|exit"))

    def test_sigterm(self):
        self.assert_kept_when_the_program_ends(lambda: os.kill(self.pid, signal.SIGTERM))

    def test_sigint(self):
        self.assert_kept_when_the_program_ends(lambda: os.kill(self.pid, signal.SIGINT))

    def test_sighup_at_the_end_of_the_session(self):
        self.assert_kept_when_the_program_ends(lambda: os.kill(self.pid, signal.SIGHUP))

    def test_restart(self):
        note_id, _ = self.type_in_a_note()
        self.board_call("plugin:process|restart")
        # The same process runs the program again: the typing is stored by then or never.
        wait_until(lambda: TYPED in (self.stored_html(note_id) or ""), "the typing in notes.json")

    def test_deleted_note_is_not_saved_again(self):
        note_id, _ = self.type_in_a_note()
        self.js("await hostBridge.invoke('delete_note', {id: args[0]});", note_id)
        wait_until(lambda: not harness.visible_windows(self.env, "Quillet note"), "the note window to go")
        # Gone with its window: a save sent now would find no window to come from.
        self.assertIsNone(self.stored_html(note_id))


if __name__ == "__main__":
    unittest.main()
