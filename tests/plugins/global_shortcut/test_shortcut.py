"""The global-shortcut plugin end to end: the shortcut probe under Xvfb, keys sent with xdotool (XTEST)."""

import os
import queue
import subprocess
import threading
import unittest

import harness

PROBE = os.environ.get("SHORTCUT_PROBE", "")
GUARD = harness.STARTUP_LIMIT
CTRL_SHIFT_N = "0x2200,32"  # Super (Control on Linux) + Shift, KeyN
CTRL_SHIFT_M = "0x2200,31"
N_ID = "0x22000020"
M_ID = "0x2200001f"


class Probe:
    """One probe process whose output lines are collected as they come."""

    def __init__(self, env, *args):
        self.process = env.start([PROBE, *args], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.lines = queue.Queue()
        self.seen = []
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        for line in self.process.stdout:
            self.lines.put(line.rstrip("\n"))
        self.lines.put(None)

    def next_line(self):
        line = self.lines.get(timeout=GUARD)
        if line is not None:
            self.seen.append(line)
        return line

    def finish(self):
        """Waits for the exit; gives the status and every line printed."""
        code = self.process.wait(GUARD)
        while self.next_line() is not None:
            pass
        return code, self.seen

    def stop(self):
        harness.kill_group(self.process)
        self.reader.join(GUARD)
        self.process.stdout.close()


class GlobalShortcutTests(unittest.TestCase):
    def setUp(self):
        self.assertTrue(os.access(PROBE, os.X_OK), "set SHORTCUT_PROBE to the shortcut probe program")
        self.env = harness.Environment()
        self.addCleanup(self.env.close)

    def start(self, *args):
        probe = Probe(self.env, *args)
        self.addCleanup(probe.stop)
        return probe

    def keys(self, *commands):
        self.env.run(["xdotool", *commands], timeout=GUARD)

    def test_one_press_and_one_release_per_stroke(self):
        cases = [
            ("plain", ["key", "ctrl+shift+n"]),
            # Held well past the server's auto-repeat delay (660 ms in Xvfb), so the key repeats.
            ("held", ["keydown", "ctrl+shift+n", "sleep", "1.5", "keyup", "n", "keyup", "shift", "keyup", "ctrl"]),
            ("modifiers let go first", ["keydown", "ctrl+shift+n", "keyup", "ctrl", "keyup", "shift", "keyup", "n"]),
            ("caps lock on", ["key", "Caps_Lock", "key", "ctrl+shift+n", "key", "Caps_Lock"]),
            ("num lock on", ["key", "Num_Lock", "key", "ctrl+shift+n", "key", "Num_Lock"]),
        ]
        for name, strokes in cases:
            with self.subTest(name):
                probe = self.start(f"--shortcut={CTRL_SHIFT_N}", "--exit-after-release")
                self.assertEqual(probe.next_line(), f"registered {N_ID}")
                self.keys(*strokes)
                self.assertEqual(probe.finish(), (0, [f"registered {N_ID}", f"pressed {N_ID}", f"released {N_ID}"]))

    def test_other_combinations_pass_by(self):
        probe = self.start(f"--shortcut={CTRL_SHIFT_N}", "--exit-after-release")
        self.assertEqual(probe.next_line(), f"registered {N_ID}")
        self.keys("key", "ctrl+n", "key", "shift+n", "key", "ctrl+shift+m", "key", "ctrl+alt+shift+n",
                  "key", "ctrl+shift+n")
        self.assertEqual(probe.finish(), (0, [f"registered {N_ID}", f"pressed {N_ID}", f"released {N_ID}"]))

    def test_registration_from_another_thread(self):
        probe = self.start(f"--shortcut={CTRL_SHIFT_N}", "--thread", "--exit-after-release")
        self.assertEqual(probe.next_line(), f"registered {N_ID}")
        self.keys("key", "ctrl+shift+n")
        self.assertEqual(probe.finish(), (0, [f"registered {N_ID}", f"pressed {N_ID}", f"released {N_ID}"]))

    def test_refused_registrations_leave_the_program_running(self):
        holder = self.start(f"--shortcut={CTRL_SHIFT_N}", "--exit-after-release")
        self.assertEqual(holder.next_line(), f"registered {N_ID}")

        # Control+Shift+N, by either Control bit, is the other program's; M a second time and key 99 are refused.
        probe = self.start(f"--shortcut={CTRL_SHIFT_N}", f"--shortcut={CTRL_SHIFT_M}", "--shortcut=0x0208,32",
                           "--shortcut=0x2200,31", "--shortcut=0x2200,99", "--exit-after-release")
        self.assertEqual([probe.next_line() for _ in range(5)], [
            f"not registered {N_ID}: the key combination is already taken by another application",
            f"registered {M_ID}",
            "not registered 0x02080020: the key combination is already taken by another application",
            f"not registered {M_ID}: the key combination is already registered",
            "not registered 0x22000063: unknown key code 99",
        ])

        # The holder keeps its combination; the refused program still serves its own.
        self.keys("key", "ctrl+shift+n")
        self.assertEqual(holder.finish(), (0, [f"registered {N_ID}", f"pressed {N_ID}", f"released {N_ID}"]))
        self.keys("key", "ctrl+shift+m")
        code, lines = probe.finish()
        self.assertEqual((code, lines[5:]), (0, [f"pressed {M_ID}", f"released {M_ID}"]))


if __name__ == "__main__":
    unittest.main()
