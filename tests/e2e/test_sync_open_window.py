"""One note open in a note window on two computers while they sync, each a real program with its own display,
home, session bus, keyring and clock: a window in front whose typing is stored shows the other computer's text
when a pass brings it, with its caret where it was, and typing goes on after that text; a window whose typing
is not yet stored keeps it, and the other computer's text survives as a conflict copy on both."""

import unittest

import harness
from harness import wait_until
from test_sync import SyncCase, by_id

# The note window's editor: its text, whether it has the focus in the window in front, and the caret as
# the count of the text's characters before it (null when the caret is elsewhere).
EDITOR_STATE = """
const editor = document.querySelector('.editor');
const caret = getSelection();
let offset = null;
if (caret.focusNode && editor.contains(caret.focusNode)) {
  const before = document.createRange();
  before.setStart(editor, 0);
  before.setEnd(caret.focusNode, caret.focusOffset);
  offset = before.toString().length;
}
return { text: editor.textContent, front: document.hasFocus() && document.activeElement === editor, caret: offset };
"""

# Words typed on in B's window while its pass writes A's text: each key comes well within the window's
# save delay of the one before, so none of it is stored meanwhile.
TYPED_ON = " and more words typed on while the pass writes the other text"


class OpenWindowSyncTests(SyncCase):

    def editor_state(self, computer, note_id):
        board = computer.page.current_window_handle
        harness.switch_to_note_page(computer.page, note_id)
        try:
            return computer.js(EDITOR_STATE)
        finally:
            computer.page.switch_to.window(board)

    def wait_editor_text(self, computer, note_id, text):
        return wait_until(lambda: (lambda state: state if state["text"] == text else None)(
            self.editor_state(computer, note_id)), f"the window to show {text!r}")

    def stored(self, computer, note_id):
        return next(n for n in computer.stored_notes() if n["id"] == note_id)

    def open_on_both(self):
        """The note open on both computers: B's " B1" has reached A's window, and A's " A2" after it is sent.
        B's window is in front with its caret after " B1"."""
        a = self.a
        note_id, a_window, b_window = self.note_open_on_both()
        a.sync_now()
        self.wait_editor_text(a, note_id, "Trip B1")
        a.type_in_note(a_window, " A2")
        self.wait_settled(a, "A2")
        self.assertEqual(self.stored(a, note_id)["html"], "Trip B1 A2")
        return note_id, b_window

    def test_a_window_in_front_with_its_typing_stored_shows_the_other_text_and_types_on_after_it(self):
        a, b = self.a, self.b
        note_id, b_window = self.open_on_both()
        self.assertEqual(self.editor_state(b, note_id), {"text": "Trip B1", "front": True, "caret": 7})

        b.sync_now()
        state = self.wait_editor_text(b, note_id, "Trip B1 A2")
        self.assertEqual(state, {"text": "Trip B1 A2", "front": True, "caret": 7})
        b.type_in_note(b_window, " B3")
        self.wait_settled(b, "B3")
        a.sync_now()
        for computer in (a, b):
            self.assertEqual([n["html"] for n in computer.stored_notes()], ["Trip B1 A2 B3"], computer)
        self.assertEqual(by_id(a.stored_notes()), by_id(b.stored_notes()))

    def test_typing_not_yet_stored_is_kept_and_the_other_text_survives_as_a_copy(self):
        a, b = self.a, self.b
        note_id, b_window = self.open_on_both()
        a_version = self.stored(a, note_id)

        # B types while its pass writes A's text: the pull waits until B's first words are typed.
        before = b.sync_state().get("lastSync", 0)
        b.hold_next_pull()
        b.start_sync_now()
        b.wait_pull_held()
        b.type_in_note(b_window, " B3")
        typing = b.env.start(["xdotool", "type", "--delay", "120", TYPED_ON])
        self.addCleanup(typing.wait)
        b.release_pull()
        wait_until(lambda: len(b.stored_notes()) == 2, "the other text kept as a copy")
        typing.wait()
        b.wait_sync_ended(before)
        b.close_account_panel()
        typed = "Trip B1 B3" + TYPED_ON
        wait_until(lambda: self.stored(b, note_id)["html"] == typed, "B's typing stored")
        self.wait_settled(b, "words typed on")
        a.sync_now()

        for computer in (a, b):
            stored = by_id(computer.stored_notes())
            self.assertEqual(stored.pop(note_id)["html"], typed, computer)
            [copy] = stored.values()
            self.assertRegex(copy["id"], r"^x[0-9a-z]+$")
            self.assertEqual(copy["tags"], ["conflict"])
            self.assertEqual({**copy, "id": note_id, "tags": []}, a_version)
        self.assertEqual(by_id(a.stored_notes()), by_id(b.stored_notes()))


if __name__ == "__main__":
    unittest.main()
