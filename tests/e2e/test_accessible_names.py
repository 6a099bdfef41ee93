"""The names a screen reader reads, as WebKit computes them for WebDriver: the note window's glyph buttons by their
titles, its editor and checklist boxes, the board's card buttons by their note (also on cards out of view) and the
tag chips with their state."""

import unittest

from selenium.webdriver.common.by import By

from test_board import note
from user_case import UserCase, wait_until

CARDS = 40


class AccessibleNameTests(UserCase):

    def before_launch(self):
        notes = [note(f"n{i:02}", f"<p>Note {i:02}</p>", updatedAt=1767225600000 + i) for i in range(CARDS)]
        notes.append(note("milk", "<p>Groceries</p>", tags=["shop"], updatedAt=1767225700000,
                          checklist=[{"id": "c1", "text": "Milk", "done": False},
                                     {"id": "c2", "text": "", "done": True}]))
        self.seed(notes)

    def names(self, selector):
        return [element.accessible_name for element in self.page.find_elements(By.CSS_SELECTOR, selector)]

    def test_the_note_window_names_each_control(self):
        self.open_note_window("milk")
        titled = self.page.find_elements(By.CSS_SELECTOR, ".note-bar button, .note-tools button")
        self.assertEqual(len(titled), 15)
        self.assertEqual([b.accessible_name for b in titled], [b.get_attribute("title") for b in titled])
        self.assertEqual(self.names(".editor"), ["Note text"])
        self.assertEqual(self.names(".checklist input[type=checkbox]"), ["Done: Milk", "Done"])

    def test_card_buttons_carry_their_note_also_out_of_view_and_chips_their_state(self):
        wait_until(lambda: len(self.texts(".card")) > 20, "the cards")
        first, last = self.page.find_elements(By.CSS_SELECTOR, ".card")[0], self.page.find_elements(
            By.CSS_SELECTOR, ".card")[-1]
        self.assertFalse(self.js("const r = document.querySelectorAll('.card');"
                                 "const box = r[r.length - 1].getBoundingClientRect();"
                                 "return box.top < innerHeight;"), "the last card is in view")
        for card in (first, last):
            title = card.find_element(By.CSS_SELECTOR, "h3").get_attribute("textContent")
            with self.subTest(title):
                self.assertEqual([b.accessible_name for b in card.find_elements(By.CSS_SELECTOR, ".mini")],
                                 [f"Open “{title}”", f"Delete “{title}”"])

        self.click(".chip", "#shop")
        wait_until(lambda: len(self.texts(".card")) == 1, "the filtered card")
        chips = self.page.find_elements(By.CSS_SELECTOR, ".chip")
        self.assertEqual([(c.accessible_name, c.get_attribute("aria-pressed")) for c in chips],
                         [("All", "false"), ("#shop", "true")])


if __name__ == "__main__":
    unittest.main()
