"""Typing into a large note keeps up: keys typed at a steady pace into a 1 MB note and a close right after the
last one leave every key in notes.json."""

import json
import os
import time
import unittest

import harness
from test_note_window import NoteWindowCase, wait_until

LINE = "{:06d} Lines of a long note, pasted once from somewhere else and kept for good.<br>"
NOTE_ID = "large"


class LargeNoteTests(NoteWindowCase):

    def before_launch(self):
        self.addCleanup(harness.kill_group, harness.start_window_manager(self.env))
        body = "".join(LINE.format(n) for n in range((1 << 20) // len(LINE.format(0))))
        os.makedirs(self.data(""), exist_ok=True)
        with open(self.data("notes.json"), "w") as notes:
            json.dump({"notes": [{"id": NOTE_ID, "html": body, "createdAt": 1, "updatedAt": 1}], "version": 1}, notes)

    def focused_editor(self, window):
        """Clicks into the editor until its page reports the caret there."""
        board = self.page.current_window_handle
        self.switch_to_note_page(NOTE_ID)

        def editing():
            self.env.run(["xdotool", "windowactivate", "--sync", window])
            self.click(window, 60, 90)
            time.sleep(0.2)
            return self.page.execute_script("return document.hasFocus() && "
                                            "document.activeElement.classList.contains('editor');")

        wait_until(editing, "the caret in the editor")
        self.page.switch_to.window(board)

    def test_keys_typed_at_a_steady_pace_survive_an_immediate_close(self):
        for trial in range(3):
            with self.subTest(trial=trial):
                self.js("await hostBridge.invoke('open_note_window', {id: args[0]});", NOTE_ID)
                window = harness.find_window(self.env, "Quillet note")
                self.focused_editor(window)
                keys = f"T{trial}" + "k" * 17 + "E"
                self.env.run(["xdotool", "type", "--delay", "100", keys])
                self.env.run(["xdotool", "key", "alt+F4"])
                wait_until(lambda: not harness.visible_windows(self.env, "Quillet note"), "the window to close")
                html = next(n["html"] for n in self.notes() if n["id"] == NOTE_ID)
                at = html.find(keys[:2])
                self.assertIn(keys, html, html[max(at - 20, 0):at + 60] if at >= 0 else "no key stored")


if __name__ == "__main__":
    unittest.main()
