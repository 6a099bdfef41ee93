"""Keys typed right after the quick-capture keys belong to the new note, all of them and in order, however long
its page takes to be ready for them: none are lost in the gap and none land in the note typed in before."""

import os
import unittest

import capture_trials
import close_trials

QUILLET = os.environ.get("QUILLET_EXE", "")
GUARD = 120


class CaptureKeyTests(unittest.TestCase):
    def setUp(self):
        self.assertTrue(os.access(QUILLET, os.X_OK), "set QUILLET_EXE to the Quillet executable")
        # A loaded machine widens the gap between the window showing and its page taking keys.
        loops = close_trials.busy_loops(os.cpu_count())
        self.addCleanup(close_trials.stop_busy_loops, loops)

    def assert_all_in_new_note(self, outcome):
        self.assertEqual((outcome.lost, outcome.misplaced), (0, 0),
                         f"{outcome.lost} of {outcome.typed} lost, {outcome.misplaced} in the old note; "
                         f"new note: {outcome.stored!r}")

    def test_keys_after_the_shortcut_typed_in_a_note_all_go_to_the_new_note(self):
        for pause in (0, 0.3):
            with self.subTest(pause=pause):
                outcome = capture_trials.run_capture_trial(QUILLET, 60, pause, close_trials.seeded("capture", pause),
                                                           guard=GUARD)
                self.assert_all_in_new_note(outcome)

    def test_a_word_typed_right_after_the_shortcut_at_a_fresh_start_is_kept_whole(self):
        # Also with its first letters pressed while the shortcut's N is still down.
        for rollover in (False, True):
            with self.subTest(rollover=rollover):
                outcome = capture_trials.run_capture_trial(QUILLET, "captured", 0, None, after_note=False,
                                                           rollover=rollover, guard=GUARD)
                self.assertEqual(outcome.stored, "captured")


if __name__ == "__main__":
    unittest.main()
