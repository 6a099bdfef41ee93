"""Computers of one user editing one note at about the same time, each a real program with its own display,
home, session bus, keyring and clock, syncing through the local account service: a push that lands late
over the other computer's, three computers writing the notes object of blob mode at once, and an edit from
a clock behind against a deletion that never saw it. Every edit ends on every computer, as the note or as a
conflict copy."""

import unittest

from account_computer import SERVICE_PORT, Computer, connect, wait_settled
from account_service import AccountService
from harness import wait_until

PASSPHRASE = "quiet harbour lantern"
MINUTE = 60_000
HOUR = 60 * MINUTE


class ConcurrentSyncCase(unittest.TestCase):

    def computers(self, count, blob=False):
        computers = [Computer(self) for _ in range(count)]
        self.service = AccountService(computers[0].env, SERVICE_PORT)
        self.addCleanup(self.service.stop)
        if blob:
            # Without the records API every computer falls back to the one notes object.
            self.service.control("failNext", {"status": 404, "path": "/api/records/quillet", "count": "all"})
        for computer in computers:
            computer.launch()
        return computers

    def shared_note(self, computers, title):
        """A note written on the first computer and pulled by the others, open in a window on each."""
        first = computers[0]
        note_id, window = first.new_note()
        first.type_in_note(window, title)
        wait_settled(first, title)
        windows = [window]
        for computer in computers[1:]:
            computer.sync_now()
            windows.append(computer.open_card(title, note_id))
        return note_id, windows

    def assert_every_edit_kept(self, computers, note_id, edits):
        """Every computer holds the same notes, among them the note itself, and each edit in one of them."""
        stored = [sorted(computer.stored_notes(), key=lambda note: note["id"]) for computer in computers]
        texts = [(note["id"], note["html"], note["tags"]) for note in stored[0]]
        for other in stored[1:]:
            self.assertEqual(other, stored[0])
        self.assertIn(note_id, [note["id"] for note in stored[0]], texts)
        for edit in edits:
            self.assertTrue(any(edit in note["html"] for note in stored[0]), f"{edit!r} is lost: {texts}")
        for note in stored[0]:
            if note["id"] != note_id:
                self.assertEqual(note["tags"], ["conflict"], texts)


class LatePushTests(ConcurrentSyncCase):

    def test_a_push_that_lands_late_over_the_other_computers_keeps_both_edits(self):
        a, b = self.computers(2)
        # B's clock is ahead: its late push is the newer version, and the service takes it over A's.
        b.set_clock_offset(MINUTE)
        connect(PASSPHRASE, a, b)
        note_id, (a_window, b_window) = self.shared_note([a, b], "Plan")

        b.hold_next_push()
        b.type_in_note(b_window, " from B")
        b.wait_push_held()
        a.type_in_note(a_window, " from A")
        wait_settled(a, "from A")
        b.release_push()
        wait_settled(b, "from B")

        for computer in (a, b, a, b):
            computer.sync_now()
        self.assert_every_edit_kept([a, b], note_id, [" from A", " from B"])


class BlobWritersTests(ConcurrentSyncCase):

    def test_three_computers_writing_the_notes_object_at_once_keep_every_edit(self):
        computers = self.computers(3, blob=True)
        for computer, offset in zip(computers, (0, -7 * MINUTE, 13 * MINUTE)):
            computer.set_clock_offset(offset)
        connect(PASSPHRASE, *computers)
        note_id, windows = self.shared_note(computers, "Menu")

        # Each reads the object before any of them writes it back.
        edits = [f" from {name}" for name in "ABC"]
        for computer, window, edit in zip(computers, windows, edits):
            computer.hold_next_push()
            computer.type_in_note(window, edit)
        for computer in computers:
            computer.wait_push_held()
        for computer, edit in zip(computers, edits):
            computer.release_push()
            wait_settled(computer, edit)

        for computer in computers * 2:
            computer.sync_now()
        self.assert_every_edit_kept(computers, note_id, edits)


class DeletionAgainstEditTests(ConcurrentSyncCase):

    def edit_against_deletion(self, behind):
        a, b = self.computers(2)
        b.set_clock_offset(-behind)
        connect(PASSPHRASE, a, b)
        note_id, (_, b_window) = self.shared_note([a, b], "Errand")

        # A deletes the note and sends the deletion; B, not yet synced, then adds to it.
        a.delete_card("Errand")
        wait_until(lambda: a.sync_state()["entries"].get(note_id, {}).get("deleted") is True and
                   not a.sync_state()["entries"][note_id]["dirty"], "A's deletion to be sent")
        b.type_in_note(b_window, " and milk")
        wait_settled(b, "and milk")

        for computer in (a, b):
            computer.sync_now()
        for computer in (a, b):
            notes = computer.stored_notes()
            self.assertEqual([(note["html"], note["tags"]) for note in notes], [("Errand and milk", ["conflict"])])
            self.assertNotEqual(notes[0]["id"], note_id)
        self.assertEqual(a.stored_notes(), b.stored_notes())

    def test_an_edit_from_a_clock_ten_minutes_behind_survives_a_deletion_that_never_saw_it(self):
        self.edit_against_deletion(10 * MINUTE)

    def test_an_edit_from_a_clock_three_hours_behind_survives_a_deletion_that_never_saw_it(self):
        self.edit_against_deletion(3 * HOUR)


if __name__ == "__main__":
    unittest.main()
