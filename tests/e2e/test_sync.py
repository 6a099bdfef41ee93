"""Two computers of one user syncing notes through the local account service, each a real program with its
own display, home, session bus, keyring, browser and clock: the passphrase set on one unlocks the other, a
note made on one reaches the other, an edit made offline that loses to a later edit elsewhere survives as
a conflict copy on both, an edit on a computer whose clock is behind reaches the other, typing saved
while a pass pulls the other's change is not overwritten, a note that another computer sent with ink the
program cannot draw is skipped and counted while the other notes sync, and a push answered ok without
results stays waiting and is sent again."""

import time
import unittest

from account_computer import SERVICE_PORT, Computer, connect, wait_settled
from account_service import AccountService
from harness import wait_until
from hostile_peer import plant_record, sealed_record

PASSPHRASE = "quiet harbour lantern"
HOUR = 3_600_000


def by_id(notes):
    return {note["id"]: note for note in notes}


class SyncCase(unittest.TestCase):
    """Two computers and the account service, and the steps that every sync test takes with them."""

    def setUp(self):
        self.a = Computer(self)
        self.b = Computer(self)
        self.service = AccountService(self.a.env, SERVICE_PORT)
        self.addCleanup(self.service.stop)

    def wait_settled(self, computer, text):
        wait_settled(computer, text)

    def connect(self):
        connect(PASSPHRASE, self.a, self.b)

    def note_open_on_both(self):
        """Both computers connected, A's clock an hour ahead; the note "Trip" made on A and open in a window on
        each, and B's " B1" typed into it and sent. The note's id and the two windows."""
        a, b = self.a, self.b
        for computer in (a, b):
            computer.launch()
        a.set_clock_offset(HOUR)
        self.connect()

        note_id, a_window = a.new_note()
        a.type_in_note(a_window, "Trip")
        self.wait_settled(a, "Trip")
        b.sync_now()
        b_window = b.open_card("Trip", note_id)

        # B's clock is an hour behind the time of A's note: B's edit still counts as the later one.
        b.type_in_note(b_window, " B1")
        self.wait_settled(b, "B1")
        return note_id, a_window, b_window


class TwoComputerSyncTests(SyncCase):

    def test_notes_sync_between_two_computers_and_a_conflict_keeps_both_versions(self):
        a, b = self.a, self.b
        for computer in (a, b):
            computer.launch()
        self.connect()

        # A note written on A reaches B with B's "Sync now".
        note_id, a_window = a.new_note()
        a.type_in_note(a_window, "Packing list")
        self.wait_settled(a, "Packing list")
        b.sync_now()
        b.wait_for_text(".card h3", "Packing list")
        [note] = b.stored_notes()
        self.assertEqual(note, a.stored_notes()[0])

        # B edits the note while the service is down: the change waits on B.
        self.service.stop()
        b_window = b.open_card("Packing list", note_id)
        b.type_in_note(b_window, " from B")
        wait_until(lambda: "from B" in b.stored_notes()[0]["html"], "B's edit stored")
        wait_until(lambda: b.chip() == "Notes sync: Offline", "B's chip to read Offline")
        b_version = b.stored_notes()[0]

        # With the service back, A edits the same note later and sends it.
        self.service.start()
        a.type_in_note(a_window, " from A")
        self.wait_settled(a, "from A")
        a_version = next(n for n in a.stored_notes() if n["id"] == note_id)
        self.assertGreater(a_version["updatedAt"], b_version["updatedAt"])

        # Both end with A's later version and B's own as a conflict copy (made by whichever pulled the other's).
        b.sync_now()
        a.sync_now()
        for computer in (a, b):
            stored = by_id(computer.stored_notes())
            self.assertEqual(len(stored), 2, [(n["id"], n["html"], n["tags"]) for n in stored.values()])
            self.assertEqual(stored.pop(note_id), a_version)
            [copy] = stored.values()
            self.assertRegex(copy["id"], r"^x[0-9a-z]+$")
            self.assertEqual(copy["tags"], b_version["tags"] + ["conflict"])
            self.assertEqual({**copy, "id": b_version["id"], "tags": b_version["tags"]}, b_version)
        self.assertEqual(by_id(a.stored_notes()), by_id(b.stored_notes()))

    def test_an_edit_behind_the_other_clock_and_typing_during_a_pull_are_both_kept(self):
        a, b = self.a, self.b
        note_id, a_window, b_window = self.note_open_on_both()
        a.sync_now()
        [note] = a.stored_notes()
        self.assertEqual(note["html"], "Trip B1")
        self.assertEqual(note, b.stored_notes()[0])

        # A edits again and sends it; B types while its pass is pulling that change.
        a.type_in_note(a_window, " A2")
        self.wait_settled(a, "A2")
        a_version = next(n for n in a.stored_notes() if n["id"] == note_id)
        before = b.sync_state().get("lastSync", 0)
        b.hold_next_pull()
        b.start_sync_now()
        b.wait_pull_held()
        b.type_in_note(b_window, " B3")
        wait_until(lambda: "B3" in b.stored_notes()[0]["html"], "B's typing stored")
        b_version = b.stored_notes()[0]
        b.release_pull()
        b.wait_sync_ended(before)
        b.close_account_panel()

        # A's change is the later one by the clocks; B's typing survives as a conflict copy.
        a.sync_now()
        for computer in (a, b):
            stored = by_id(computer.stored_notes())
            self.assertEqual(stored.pop(note_id), a_version, computer)
            [copy] = stored.values()
            self.assertEqual({**copy, "id": note_id, "tags": []}, b_version)
            self.assertEqual(copy["tags"], ["conflict"])
        self.assertEqual(by_id(a.stored_notes()), by_id(b.stored_notes()))

    def test_a_note_whose_ink_cannot_be_drawn_is_skipped_and_counted_and_the_rest_syncs(self):
        a, b = self.a, self.b
        for computer in (a, b):
            computer.launch()
        self.connect()
        # Another computer of the user, with the vault key but a broken writer, sends a note with a null ink point.
        secret = a.account_secret()
        moment = int(time.time() * 1000)
        broken = {"id": "nbroken", "html": "Broken ink", "checklist": [],
                  "strokes": [{"color": "#222", "size": 2, "points": [None]}], "tags": [], "color": "sun",
                  "pinned": False, "collapsed": False, "createdAt": moment, "updatedAt": moment}
        plant_record(self.service, secret["userId"], sealed_record(secret, "nbroken", moment, broken))

        # A note written on A after it still goes out, and reaches B.
        _, a_window = a.new_note()
        a.type_in_note(a_window, "After the broken one")
        self.wait_settled(a, "After the broken one")
        b.sync_now()
        b.wait_for_text(".card h3", "After the broken one")
        for computer in (a, b):
            [note] = computer.stored_notes()
            self.assertIn("After the broken one", note["html"])
            self.assertEqual(computer.chip(), "Notes sync: Synced")
            computer.open_account_panel()
            computer.wait_for_text(".vt-account-meta", "1 note from your other computers could not be read.")
            computer.close_account_panel()
        # The cursor moved past it: the next pass ends synced too.
        b.sync_now()
        self.assertEqual(b.chip(), "Notes sync: Synced")

    def test_a_push_answered_ok_without_results_is_a_sync_problem_and_is_sent_again(self):
        a = self.a
        a.launch()
        a.sign_in()
        a.enter_passphrase(PASSPHRASE, "Sync passphrase", "Type the sync passphrase again",
                           button="Turn on encrypted sync")
        a.close_account_panel()
        wait_until(lambda: a.chip() == "Notes sync: Synced", "the chip to read Synced")

        # The service answers every push with an empty ok and stores nothing.
        self.service.control("failNext", {"status": 200, "path": "/api/records/quillet", "method": "POST",
                                          "count": "all"})
        _, window = a.new_note()
        a.type_in_note(window, "Kept for later")
        wait_until(lambda: a.chip() == "Notes sync: Sync problem", "the chip to read Sync problem")
        self.assertEqual(a.js("return document.querySelector('.sync-chip').title;"),
                         "Unexpected answer from the sync service")
        self.assertEqual(self.service.control("records", "quillet"), [])
        self.assertTrue(all(entry["dirty"] for entry in a.sync_state()["entries"].values()))

        self.service.control("clearFailures")
        a.sync_now()
        self.assertEqual(a.chip(), "Notes sync: Synced")
        self.assertEqual(len(self.service.control("records", "quillet")), 1)


if __name__ == "__main__":
    unittest.main()
