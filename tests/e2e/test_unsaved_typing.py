"""How long a note window sits on typing it has not saved, in the real program under Xvfb with openbox and real
key events: steady typing that never pauses reaches notes.json within about a second, so an end that takes the
web process with it (a terminal's hang-up, a group SIGTERM, the web process killed) loses at most that much;
tags typed without Enter are saved by every close; a save the store refuses is shown on the note and tried
again until it is stored, with no more typing."""

import os
import shutil
import unittest

import close_trials
import harness

QUILLET = os.environ.get("QUILLET_EXE", "")
GUARD = 120
# Steady typing of several seconds: long enough for any save rule that waits for a pause to lose it all.
STEADY_KEYS = 200
# What may be lost: the save rule's half second and a save's write, with room for the keys that a loaded
# machine had not yet handed to the page (bench/steady_typing_soak.py measures it); a rule that waits for a
# pause loses all of the typing.
LONGEST_LOST_SECONDS = 2.5
TAGS = "red green"
# The mark of a failed save on the note, or null while there is none.
UNSAVED_MARK = "const mark = document.querySelector('.note-unsaved'); return mark && mark.textContent;"


class SessionCase(unittest.TestCase):
    def setUp(self):
        self.assertTrue(os.access(QUILLET, os.X_OK), "set QUILLET_EXE to the Quillet executable")

    def session(self, driven=False):
        session = close_trials.NoteSession(QUILLET, driven=driven, guard=GUARD)
        self.addCleanup(session.close)
        session.capture()
        return session


class SteadyTypingTests(SessionCase):

    def test_steady_typing_then_an_end_that_takes_the_web_process_loses_at_most_a_second(self):
        ends = close_trials.GROUP_ENDS + [
            close_trials.ClosePath("web process killed", close_trials.kill_web_processes,
                                   close_trials.web_process_again)]
        given = close_trials.Input(keys=STEADY_KEYS, steady=True)
        for end in ends:
            with self.subTest(end=end.name):
                outcome = close_trials.run_trial(QUILLET, end, given, close_trials.seeded("steady", end.name),
                                                 guard=GUARD)
                stretch = close_trials.seconds_lost(outcome)
                self.assertLessEqual(stretch, LONGEST_LOST_SECONDS, f"{outcome.lost} of {outcome.expected} "
                                     f"characters lost ({stretch:.2f} s of typing)")


class TagCloseTests(SessionCase):

    def click_tag_field(self, session):
        _, height = harness.window_geometry(session.env, session.window)
        # The field fills the footer, the window's last 26 pixels.
        session.click(session.window, 60, height - 14)

    def test_tags_typed_without_enter_are_stored_by_every_close(self):
        paths = {path.name: path for path in close_trials.CLOSE_PATHS}
        for name in ("close button", "Alt+F4", "WM_DELETE", "SIGTERM", "windowclose"):
            with self.subTest(path=name):
                session = self.session()
                path = paths[name]
                if path.prepare:
                    path.prepare(session)
                self.click_tag_field(session)
                session.env.run(["xdotool", "type", TAGS])
                path.end(session)
                path.wait(session)
                stored = next(note for note in session.notes() if note["id"] == session.note_id)
                self.assertEqual(stored["tags"], TAGS.split())
                self.assertEqual(session.stored_text(), session.first)


class FailedSaveTests(SessionCase):

    def test_a_refused_save_is_marked_and_stored_once_the_store_takes_it(self):
        session = self.session(driven=True)
        harness.switch_to_note_page(session.page, session.note_id)
        notes = session.data("notes.json")
        # A folder where the file was: every write of the notes fails until it is gone.
        os.remove(notes)
        os.mkdir(notes)
        self.addCleanup(shutil.rmtree, notes, True)
        session.env.run(["xdotool", "type", "abc"])
        mark = session.wait(lambda: session.page.execute_script(UNSAVED_MARK), "the unsaved mark")
        self.assertTrue(mark.startswith("Not saved: "), mark)
        os.rmdir(notes)
        session.wait(lambda: session.stored_text() == session.first + "abc", "the typing in notes.json")
        session.wait(lambda: session.page.execute_script(UNSAVED_MARK) is None, "the mark to go")


if __name__ == "__main__":
    unittest.main()
