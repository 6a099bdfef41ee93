"""Quillet itself, end to end: the real executable under Xvfb, its board page driven through WebKitWebDriver."""

import contextlib
import glob
import json
import os
import socket
import struct
import subprocess
import threading
import unittest
import urllib.request

import harness
import x11_close
from harness import wait_until

QUILLET = os.environ.get("QUILLET_EXE", "")
DIST = os.environ.get("QUILLET_DIST", "")
GUARD = harness.STARTUP_LIMIT


def import_error(case):
    """The file name in the board's import error dialog, once it shows the message for a file that is no archive."""
    shown = "const box = document.querySelector('[role=alertdialog]'); return box && box.textContent;"
    wait_until(lambda: case.js(shown) is not None, "the import error dialog")
    text = case.js(shown)
    prefix, message = "Can't import that file", "This is not a Quillet file (it could not be opened as one).OK"
    case.assertTrue(text.startswith(prefix) and text.endswith(message), text)
    return text[len(prefix):-len(message)]


class AppCase(unittest.TestCase):
    def setUp(self):
        self.assertTrue(os.access(QUILLET, os.X_OK), "set QUILLET_EXE to the Quillet executable")
        self.env = harness.Environment()
        self.addCleanup(self.env.close)


class DrivenCase(AppCase):
    """A Quillet started by WebKitWebDriver with `launch_args`, and its board page."""

    launch_args = ()

    def before_launch(self):
        pass

    def setUp(self):
        super().setUp()
        self.before_launch()
        self.driver = harness.Driver(self.env)
        self.addCleanup(self.driver.stop)
        self.page = self.driver.session(QUILLET, "Quillet", self.launch_args)
        self.addCleanup(self.quit_page)  # the page a test started last
        self.window = harness.find_window(self.env, "Quillet")

    def js(self, body, *args):
        return harness.run_async(self.page, body, *args)

    def quit_page(self):
        from selenium.common.exceptions import WebDriverException

        # A test may have ended the program, and with it the session.
        with contextlib.suppress(WebDriverException):
            self.page.quit()


class DrivenBoardTests(DrivenCase):

    def test_board_window_has_its_title_size_and_minimum(self):
        self.assertEqual(harness.window_title(self.env, self.window), "Quillet")
        self.assertEqual(harness.window_geometry(self.env, self.window), (960, 680))
        self.assertEqual(harness.minimum_size(self.env, self.window), (520, 400))

    def test_board_page_comes_from_the_embedded_assets(self):
        self.assertEqual(self.page.current_url, "quillet://localhost/index.html")
        self.assertEqual(self.page.title, "Quillet")
        self.assertEqual(self.js("return document.documentElement.dataset.view;"), "board")
        # The bundle the page runs is byte for byte the web build's.
        served = self.js("const src = document.querySelector('script[type=module]').src;"
                         "const bytes = new Uint8Array(await (await fetch(src)).arrayBuffer());"
                         "return [new URL(src).pathname, Array.from(bytes.slice(0, 4096))];")
        with open(os.path.join(DIST, served[0].lstrip("/")), "rb") as built:
            self.assertEqual(bytes(served[1]), built.read(4096))

    def test_page_calls_commands(self):
        self.assertEqual(self.js("return await hostBridge.invoke('take_pending_open');"), [])
        self.assertEqual(self.js("try { await hostBridge.invoke('Take_pending_open'); } catch (e) { return e; }"),
                         "Command Take_pending_open not found")
        # Bytes both ways: write a file through the header path, read it back as an array buffer.
        target = self.env.path("home", "written é.quillet")
        answer = self.js("await hostBridge.invoke('write_file_bytes', new Uint8Array([0, 1, 254, 255]),"
                         "  {headers: {'x-path': encodeURIComponent(args[0])}});"
                         "const back = await hostBridge.invoke('read_file_bytes', {path: args[0]});"
                         "return [back instanceof ArrayBuffer, Array.from(new Uint8Array(back))];", target)
        self.assertEqual(answer, [True, [0, 1, 254, 255]])
        with open(target, "rb") as written:
            self.assertEqual(written.read(), b"\x00\x01\xfe\xff")

    def test_a_fifo_is_refused_and_the_program_answers_on(self):
        fifo = self.env.path("home", "pipe.quillet")
        os.mkfifo(fifo)
        # Should the program wait on the FIFO, its far end is opened again and again after a while, so
        # the test ends with what the commands then answer.
        ended = threading.Event()
        self.addCleanup(ended.set)

        def release():
            ended.wait(10)
            while not ended.wait(0.2):
                os.close(os.open(fifo, os.O_RDWR | os.O_NONBLOCK))
        threading.Thread(target=release, daemon=True).start()

        answers = self.js("const answers = [];"
                          "for (const call of [() => hostBridge.invoke('read_file_bytes', {path: args[0]}),"
                          "    () => hostBridge.invoke('write_file_bytes', new Uint8Array([1]),"
                          "                            {headers: {'x-path': encodeURIComponent(args[0])}}),"
                          "    () => hostBridge.invoke('take_pending_open')])"
                          "  try { answers.push(await call()); } catch (e) { answers.push(e); }"
                          "return answers;", fifo)
        self.assertEqual(answers, [f"Could not read {fifo}: Not a regular file",
                                   f"Could not write {fifo}: Not a regular file", []])

    def test_saved_notes_come_back_with_every_number_exact(self):
        same = self.js("const points = Array.from({length: 300}, () => ({x: Math.random() * 1000, y: -Math.random(),"
                       "  p: Math.random() / 7}));"
                       "const note = {id: 'n1', html: 'caf\\u00e9 \\u2014 \\ud83d\\udcdd', strokes: [{points}],"
                       "  createdAt: 1781600000123};"
                       "await hostBridge.invoke('save_note', {note, source: 'w1'});"
                       "const [back] = await hostBridge.invoke('list_notes');"
                       "const canon = (v) => JSON.stringify(v, (k, x) => x && typeof x === 'object' && !Array.isArray(x)"
                       "  ? Object.fromEntries(Object.entries(x).sort()) : x);"
                       "return canon(back) === canon(note);")
        self.assertTrue(same)

    def test_second_launch_hands_its_files_to_the_board_and_opens_no_window(self):
        folder = self.env.path("home", "notes")
        os.makedirs(folder)
        with open(os.path.join(folder, "Trip.QUILLET"), "wb") as note_file:
            note_file.write(b"PK")
        self.js("window.__opened = [];"
                "await hostBridge.listen('app-open-path', (e) => window.__opened.push(e.payload));")

        second = subprocess.run([QUILLET, "--flag", "Trip.QUILLET", "missing.quillet", "plain.txt"], cwd=folder,
                                env=self.env.env, capture_output=True, text=True, timeout=GUARD)
        self.assertEqual(second.returncode, 0, second.stderr)

        expected = os.path.join(folder, "Trip.QUILLET")
        wait_until(lambda: self.js("return window.__opened.length;") == 1, "app-open-path")
        self.assertEqual(self.js("return window.__opened;"), [[expected]])
        # The board takes the path at the event; the file is no note file, so it says so.
        self.assertEqual(import_error(self), "Trip.QUILLET")
        self.assertEqual(self.js("return await hostBridge.invoke('take_pending_open');"), [])
        self.assertEqual(harness.visible_windows(self.env, "Quillet"), [self.window])

    def test_a_hand_over_nested_millions_deep_is_refused_and_the_next_launch_still_arrives(self):
        self.js("window.__opened = [];"
                "await hostBridge.listen('app-open-path', (e) => window.__opened.push(e.payload));")
        depth = 3_000_000
        body = b'{"args":[' + b"[" * depth + b"]" * depth + b'],"cwd":"/"}'
        peer = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        peer.settimeout(GUARD)
        peer.connect(os.path.join(self.env.env["XDG_RUNTIME_DIR"], "com.quillet.app", "instance.sock"))
        peer.sendall(struct.pack(">I", len(body)) + body)
        peer.shutdown(socket.SHUT_WR)
        self.assertEqual(peer.recv(1), b"", "a refused launch gets no acknowledgement")
        peer.close()

        folder = self.env.path("home", "deep")
        os.makedirs(folder)
        with open(os.path.join(folder, "After.quillet"), "wb") as note_file:
            note_file.write(b"PK")
        second = subprocess.run([QUILLET, "After.quillet"], cwd=folder, env=self.env.env, capture_output=True,
                                text=True, timeout=GUARD)
        self.assertEqual(second.returncode, 0, second.stderr)
        wait_until(lambda: self.js("return window.__opened.length;") == 1, "app-open-path")
        self.assertEqual(self.js("return window.__opened;"), [[os.path.join(folder, "After.quillet")]])

    def test_sign_in_listener_hands_the_browser_callback_to_the_page(self):
        self.js("window.__callbacks = [];"
                "await hostBridge.listen('vt-account-callback', (e) => window.__callbacks.push(e.payload));")
        port = self.js("return await hostBridge.invoke('vt_account_listen');")
        with urllib.request.urlopen(f"http://127.0.0.1:{port}/callback?code=c+1&state=s%2F2&other=x") as reply:
            self.assertIn(b"You can go back to the app.", reply.read())
        wait_until(lambda: self.js("return window.__callbacks.length;") == 1, "vt-account-callback")
        self.assertEqual(self.js("return window.__callbacks;"), [{"port": port, "code": "c 1", "state": "s/2"}])
        name = self.js("return await hostBridge.invoke('vt_account_device_name');")
        self.assertTrue(0 < len(name) <= 80, name)

    def test_board_resizes_and_pins_itself_but_gets_no_message_box_or_shortcuts(self):
        self.js("await hostBridge.invoke('plugin:window|set_size', {width: 700, height: 500, unit: 'logical'});")
        wait_until(lambda: harness.window_geometry(self.env, self.window) == (700, 500), "the new size")
        self.assertEqual(self.js("await hostBridge.invoke('plugin:window|set_always_on_top', {value: true});"
                                 "return await hostBridge.invoke('plugin:window|is_always_on_top');"), True)
        for command, args in (("plugin:dialog|message", {"message": "hi"}),
                              ("plugin:global-shortcut|register", {"shortcuts": ["Ctrl+K"]})):
            with self.subTest(command):
                self.assertEqual(self.js("try { await hostBridge.invoke(args[0], args[1]); } catch (e) { return e; }",
                                         command, args), f"Command {command} not allowed by ACL")


class WindowManagerTests(DrivenCase):
    """The board's own window calls as a window manager carries them out."""

    def before_launch(self):
        manager = harness.start_window_manager(self.env)
        self.addCleanup(harness.kill_group, manager)

    def call(self, command, args=None):
        return self.js("return await hostBridge.invoke(args[0], args[1]);", "plugin:window|" + command, args or {})

    def test_pin_maximize_and_minimize(self):
        self.call("set_always_on_top", {"value": True})
        wait_until(lambda: "_NET_WM_STATE_ABOVE" in harness.net_wm_state(self.env, self.window), "kept above")
        self.call("set_always_on_top", {"value": False})
        wait_until(lambda: "_NET_WM_STATE_ABOVE" not in harness.net_wm_state(self.env, self.window), "not above")
        self.assertFalse(self.call("is_always_on_top"))

        self.call("internal_toggle_maximize")
        wait_until(lambda: self.call("is_maximized"), "maximized")
        self.assertIn("_NET_WM_STATE_MAXIMIZED_VERT", harness.net_wm_state(self.env, self.window))
        self.call("internal_toggle_maximize")
        wait_until(lambda: not self.call("is_maximized"), "unmaximized")

        self.call("minimize")
        wait_until(lambda: self.call("is_minimized"), "minimized")
        self.assertIn("_NET_WM_STATE_HIDDEN", harness.net_wm_state(self.env, self.window))


class LaunchArgumentTests(DrivenCase):
    """Note files named on the command line wait until the board takes them."""

    def setUp(self):
        self.note = os.path.join(os.environ.get("TMPDIR", "/tmp"), f"quillet-e2e-{os.getpid()}.quillet")
        with open(self.note, "wb") as note_file:
            note_file.write(b"PK")
        self.addCleanup(os.remove, self.note)
        self.launch_args = ("--option", self.note, self.note + ".bak")
        super().setUp()

    def test_the_first_launch_queues_its_note_files(self):
        # The board takes the queued path when its page starts; the file is no note file, so it says so.
        self.assertEqual(import_error(self), os.path.basename(self.note))
        self.assertEqual(self.js("return await hostBridge.invoke('take_pending_open');"), [])
        # A later launch with nothing to hand over still ends at once and opens nothing.
        second = subprocess.run([QUILLET], env=self.env.env, capture_output=True, timeout=GUARD)
        self.assertEqual(second.returncode, 0)
        self.assertEqual(harness.visible_windows(self.env, "Quillet"), [self.window])


class StartedCase(AppCase):
    """Quillet started the ordinary way, without a driver."""

    def start(self, *args):
        process = self.env.start([QUILLET, *args], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(harness.kill_group, process)
        return process


class LaunchTests(StartedCase):

    def test_closing_the_last_window_ends_the_program(self):
        process = self.start()
        window = harness.find_window(self.env, "Quillet")
        x11_close.close_window(self.env.xvfb.display, window)
        self.assertEqual(process.wait(GUARD), 0)

    def test_minimum_size_holds_against_a_smaller_resize(self):
        self.start()
        window = harness.find_window(self.env, "Quillet")
        self.env.run(["xdotool", "windowsize", window, "100", "100"])
        wait_until(lambda: harness.window_geometry(self.env, window) != (960, 680), "the resize")
        width, height = harness.window_geometry(self.env, window)
        self.assertGreaterEqual(width, 520)
        self.assertGreaterEqual(height, 400)

    def test_without_a_display_the_build_fails_with_its_message(self):
        env = dict(self.env.env)
        env.pop("DISPLAY")
        failed = subprocess.run([QUILLET], env=env, capture_output=True, text=True, timeout=GUARD)
        self.assertNotEqual(failed.returncode, 0)
        self.assertTrue(failed.stderr.startswith("error while building Quillet: "), failed.stderr)


class QuickCaptureTests(StartedCase):
    """The quick-capture keys pressed from outside the program, as the X server delivers them."""

    def note_windows(self):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Quillet note$"], env=self.env.env,
                               capture_output=True, text=True)
        return found.stdout.split()

    def stored_ids(self):
        try:
            with open(self.env.path("data", "com.quillet.app", "notes.json")) as notes:
                return [note["id"] for note in json.load(notes)["notes"]]
        except FileNotFoundError:
            return []

    def test_each_press_creates_a_note_and_opens_its_borderless_window(self):
        self.start()
        harness.find_window(self.env, "Quillet")
        for count in (1, 2):
            self.env.run(["xdotool", "key", "ctrl+shift+n"])
            wait_until(lambda: len(self.note_windows()) == count and len(self.stored_ids()) == count,
                       f"note {count}")
        ids = self.stored_ids()
        self.assertNotEqual(ids[0], ids[1])
        for window in self.note_windows():
            self.assertEqual(harness.window_geometry(self.env, window), (320, 340))
            hints = self.env.run(["xprop", "-id", window, "_MOTIF_WM_HINTS"])
            # flags say "decorations given", and the decorations are none
            self.assertRegex(hints, r"=\s*0x2, 0x\d+, 0x0\b")
            self.assertEqual(harness.minimum_size(self.env, window), (220, 44))


if __name__ == "__main__":
    unittest.main()
