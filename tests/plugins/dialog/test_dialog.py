"""The dialog plugin's file panels on the GTK host under Xvfb, answered through the keyboard."""

import json
import os
import re
import subprocess
import unittest

import harness

PROBE = os.environ.get("DIALOG_PROBE", "")
FILTERS = [{"name": "Quillet notes", "extensions": ["quillet"]}]


class DialogTests(unittest.TestCase):
    def setUp(self):
        self.assertTrue(os.access(PROBE, os.X_OK), "set DIALOG_PROBE to the probe program")
        self.env = harness.Environment()
        self.addCleanup(self.env.close)
        self.folder = self.env.path("files")
        os.makedirs(self.folder)

    def show(self, command, args):
        """Starts the probe and returns it with the X id of its panel, focused."""
        probe = self.env.start([PROBE, f"--command={command}", f"--args={json.dumps(args)}"],
                               stdout=subprocess.PIPE, text=True)
        self.addCleanup(harness.kill_group, probe)
        panel = harness.find_window(self.env, args["title"])
        self.env.run(["xdotool", "windowfocus", "--sync", panel])
        return probe, panel

    def answer(self, probe):
        out, _ = probe.communicate(timeout=harness.STARTUP_LIMIT)
        kind, _, text = out.strip().partition(" ")
        self.assertEqual(kind, "json", out)
        return json.loads(text)

    def keys(self, *keys):
        self.env.run(["xdotool", "key", "--delay", "50", *keys])

    def type(self, text):
        self.env.run(["xdotool", "type", "--delay", "20", text])

    def test_save_proposes_the_default_name_in_its_folder_and_is_modal_to_the_calling_window(self):
        probe, panel = self.show("save", {"title": "Export notes", "filters": FILTERS,
                                          "defaultPath": os.path.join(self.folder, "My notes.quillet")})
        board = harness.find_window(self.env, "Dialog Probe Board")
        transient = self.env.run(["xprop", "-id", panel, "WM_TRANSIENT_FOR"])
        self.assertEqual(int(re.search(r"0x[0-9a-f]+", transient).group(0), 16), int(board))
        self.keys("Return")
        self.assertEqual(self.answer(probe), os.path.join(self.folder, "My notes.quillet"))

    def test_save_takes_a_typed_path(self):
        probe, _ = self.show("save", {"title": "Export as", "defaultPath": "notes.quillet"})
        target = os.path.join(self.folder, "typed name.quillet")
        self.keys("ctrl+a")
        self.type(target)
        self.keys("Return")
        self.assertEqual(self.answer(probe), target)

    def test_escape_cancels_with_null(self):
        for command in ("save", "open"):
            with self.subTest(command):
                probe, _ = self.show(command, {"title": f"Cancel {command}", "filters": FILTERS})
                self.keys("Escape")
                self.assertIsNone(self.answer(probe))

    def test_open_answers_one_path_or_a_list(self):
        note = os.path.join(self.folder, "a.QUILLET")
        with open(note, "wb") as file:
            file.write(b"PK")
        for multiple, expected in ((False, note), (True, [note])):
            with self.subTest(multiple=multiple):
                probe, _ = self.show("open", {"title": f"Import {multiple}", "filters": FILTERS,
                                              "multiple": multiple, "defaultPath": self.folder})
                self.type(note)
                self.keys("Return")
                self.assertEqual(self.answer(probe), expected)


if __name__ == "__main__":
    unittest.main()
