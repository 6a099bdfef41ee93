"""Typing and pasting at full speed, then ending the note window or the program at once, every way it can end:
the note keeps every character the page was given, however long the page takes to work through it, and the
program logs no warning or critical of its own. A page that is frozen or gone does not hold the program.

A short version of bench/close_soak.py: a few trials per way, on the real program under Xvfb with openbox."""

import contextlib
import os
import signal
import socket
import subprocess
import threading
import time
import unittest

import close_trials
import harness

QUILLET = os.environ.get("QUILLET_EXE", "")
# A closing page is given up on after this much complete silence in a step (host/gtk/window_closing.cpp);
# the held page is held for a part of it.
SILENCE = 10
GUARD = 120


class CloseCase(unittest.TestCase):
    def setUp(self):
        self.assertTrue(os.access(QUILLET, os.X_OK), "set QUILLET_EXE to the Quillet executable")

    def assert_kept(self, path, given, rng):
        outcome = close_trials.run_trial(QUILLET, path, given, rng, guard=GUARD)
        self.assertFalse(outcome.died, "the program ended with a failure")
        self.assertEqual(outcome.lost, 0, f"{outcome.lost} of {outcome.expected} characters lost")
        self.assertTrue(outcome.exact, "the stored note differs from what was typed")
        self.assertEqual(outcome.log, [])


class BurstCase(CloseCase):
    paths = ()

    def test_a_burst_or_a_paste_then_an_immediate_close_keeps_every_character(self):
        # 2,000 keys take the page several seconds after xdotool has sent them; a paste takes it seconds more.
        inputs = [close_trials.Input(keys=2000), close_trials.Input(keys=600, paste=1_000_000)]
        for path in close_trials.CLOSE_PATHS:
            if path.name not in self.paths:
                continue
            for given in inputs:
                with self.subTest(path=path.name, given=given.describe()):
                    self.assert_kept(path, given, close_trials.seeded(path.name, given))


class WindowCloseTests(BurstCase):
    """The note window alone ends; the window destroyed by another client logs no critical either."""
    paths = ("Alt+F4", "WM_DELETE", "close button", "windowclose")


class ForeignDestroyTests(CloseCase):
    """Another client destroys the note window before the program has read the keys typed into it: the program
    answers them on an X window that is gone (X errors), lives on, and the window's page saves them."""

    def test_keys_the_program_reads_after_its_window_was_destroyed_are_kept(self):
        path = close_trials.WINDOWCLOSE_WHILE_STOPPED
        for given in (close_trials.Input(keys=1), close_trials.Input(keys=400)):
            with self.subTest(given=given.describe()):
                self.assert_kept(path, given, close_trials.seeded(path.name, given))


class ProgramEndTests(BurstCase):
    paths = ("SIGTERM", "SIGHUP", "last window", "restart")


class BusyMachineTests(CloseCase):

    def test_a_five_megabyte_paste_then_a_close_on_a_busy_machine_is_kept_whole(self):
        loops = close_trials.busy_loops(os.cpu_count())
        self.addCleanup(close_trials.stop_busy_loops, loops)
        paths = {path.name: path for path in close_trials.CLOSE_PATHS}
        for name in ("Alt+F4", "SIGTERM"):
            with self.subTest(path=name):
                self.assert_kept(paths[name], close_trials.Input(paste=5_000_000), close_trials.seeded(name))


class StalledPageTests(CloseCase):
    """The web process stopped (as on a machine that gives it no time) or killed during the close."""

    def start(self):
        session = close_trials.NoteSession(QUILLET, guard=GUARD)
        self.addCleanup(session.close)
        session.capture()
        web = session.web_processes()
        self.assertTrue(web, "no web process found")
        # Killed before the session ends, so a stopped one never outlives the test.
        self.addCleanup(self.signal_all, web, signal.SIGKILL)
        return session, web

    @staticmethod
    def signal_all(pids, number):
        for pid in pids:
            with contextlib.suppress(ProcessLookupError):
                os.kill(pid, number)

    def test_a_page_held_still_for_a_while_is_waited_for(self):
        session, web = self.start()
        expected = session.give(close_trials.Input(keys=1000), close_trials.seeded("held"))
        self.signal_all(web, signal.SIGSTOP)
        close_trials.close_with_message(session)
        # Seconds in which the page gets no time at all, well short of the silence that is given up on.
        time.sleep(SILENCE / 3)
        self.signal_all(web, signal.SIGCONT)
        close_trials.window_gone(session)
        self.assertEqual(close_trials.characters_lost(expected, session.stored_text()), 0)
        self.assertEqual(session.program_log(), [])

    def test_a_frozen_or_killed_page_does_not_keep_the_program(self):
        for number in (signal.SIGSTOP, signal.SIGKILL):
            with self.subTest(signal=number.name):
                session, web = self.start()
                session.give(close_trials.Input(keys=300), close_trials.seeded("stalled", number))
                self.signal_all(web, number)
                os.kill(session.pid, signal.SIGTERM)
                harness.wait_until(session.program_ended, "the program to end", limit=GUARD)
                self.assertEqual(session.process.returncode, 0)


class RequestedEndTests(CloseCase):
    """SIGTERM ends the program, its note saved, whatever is asked of it while its windows close (a quick capture,
    SIGTERM again) and whatever its session bus does (ended at the same moment, or never answering)."""

    def test_a_window_asked_for_while_the_program_ends_does_not_keep_it(self):
        session = close_trials.NoteSession(QUILLET, guard=GUARD, own_bus=True)
        self.addCleanup(session.close)
        session.capture()
        web = session.web_processes()
        self.assertTrue(web, "no web process found")
        self.addCleanup(StalledPageTests.signal_all, web, signal.SIGKILL)
        expected = session.give(close_trials.Input(keys=300), close_trials.seeded("requested end"))
        # Held still for a part of the silence the close gives up on, the page keeps its window closing.
        StalledPageTests.signal_all(web, signal.SIGSTOP)
        try:
            StalledPageTests.signal_all((session.bus, session.pid), signal.SIGTERM)
            time.sleep(SILENCE / 3)
            session.env.run(["xdotool", "key", "ctrl+shift+n"])
            os.kill(session.pid, signal.SIGTERM)
        finally:
            StalledPageTests.signal_all(web, signal.SIGCONT)
        harness.wait_until(session.program_ended, "the program to end", limit=GUARD)
        self.assertEqual(close_trials.characters_lost(expected, session.stored_text()), 0)
        self.assertEqual(session.program_log(), [])

    def test_a_session_bus_that_never_answers_does_not_keep_the_program(self):
        environment = harness.Environment()
        self.addCleanup(environment.close)
        self.addCleanup(harness.kill_group, harness.start_window_manager(environment))
        bus = SilentBus(environment.path("bus"))
        self.addCleanup(bus.close)
        environment.env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + bus.path
        program = environment.start([QUILLET], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(harness.kill_group, program)
        # Connected, the program waits for the bus's answer on its main thread.
        harness.wait_until(lambda: bus.connections, "the program on the bus")
        program.send_signal(signal.SIGTERM)
        harness.wait_until(lambda: program.poll() is not None, "the program to end", limit=GUARD)


class SilentBus:
    """Test support: a socket that takes connections and never says a word, as a session bus that hangs."""

    def __init__(self, path):
        self.path = path
        self.connections = []
        self.listener = socket.socket(socket.AF_UNIX)
        self.listener.bind(path)
        self.listener.listen(16)
        threading.Thread(target=self.take, daemon=True).start()

    def take(self):
        with contextlib.suppress(OSError):
            while True:
                self.connections.append(self.listener.accept()[0])

    def close(self):
        self.listener.close()
        for connection in self.connections:
            connection.close()


if __name__ == "__main__":
    unittest.main()
