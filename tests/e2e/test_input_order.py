"""Keys and clicks given at once, as a fast typist on a loaded machine gives them, land in the order they
were given: keys typed just before a click on another field stay where they were typed, and keys after a
click go where the click put the caret. Real X events from xdotool into the real program, every core busy,
notes.json read back after the window closed."""

import os
import unittest

import close_trials
import input_order_trials
from test_close_paths import GUARD, QUILLET, CloseCase

# Each trial in a window of its own; a loaded machine lost the race on most trials before.
TRIALS = 3


class InputOrderCase(CloseCase):
    def session(self):
        session = input_order_trials.open_note(QUILLET, GUARD)
        self.addCleanup(session.close)
        loops = close_trials.busy_loops(os.cpu_count())
        self.addCleanup(close_trials.stop_busy_loops, loops)
        return session


class KeysBeforeClickTests(InputOrderCase):

    def test_keys_typed_before_a_click_on_the_tag_field_stay_in_the_editor(self):
        for trial in range(TRIALS):
            with self.subTest(trial=trial):
                placed = input_order_trials.keys_then_click(self.session(), close_trials.seeded("order", trial))
                self.assertEqual((placed.misplaced, placed.lost), (0, 0), placed)
                self.assertTrue(placed.exact, placed)


class ClickBeforeKeysTests(InputOrderCase):

    def test_a_line_typed_over_then_a_click_in_a_word_and_end_add_at_the_end_of_the_line(self):
        for trial in range(TRIALS):
            with self.subTest(trial=trial):
                stored = input_order_trials.click_then_end(self.session(), " alpha beta gamma", "beta", " last words")
                self.assertEqual(stored, close_trials.FIRST_KEY + " alpha beta gamma last words")


if __name__ == "__main__":
    unittest.main()
