"""Quillet installed with `cmake --install` into a temporary prefix, seen by the desktop through that prefix
alone: the note file type, the desktop entry that opens such files, and `gio open` on one."""

import filecmp
import os
import re
import shlex
import struct
import subprocess
import tempfile
import unittest

import gi

import harness
from harness import wait_until
from test_board import note, write_note_file
from test_note_window import read_json

gi.require_version("Gdk", "3.0")
gi.require_version("GdkX11", "3.0")
from gi.repository import Gdk, GdkX11, Gio  # noqa: E402

QUILLET = os.environ.get("QUILLET_EXE", "")
BUILD = os.environ.get("QUILLET_BUILD_DIR", "")
CMAKE = os.environ.get("QUILLET_CMAKE", "cmake")
ENTRY = "com.quillet.app.desktop"
DESKTOP = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "desktop")
NOTE_TYPE = "application/x-quillet"


def png_size(path):
    with open(path, "rb") as image:
        header = image.read(24)
    return struct.unpack(">II", header[16:24])


def dimmed_edge(environment, window_id):
    """Whether the board's left edge is darkened, as the backdrop of a dialog over the board darkens it."""
    width, height = harness.window_geometry(environment, window_id)
    display = Gdk.Display.open(environment.env["DISPLAY"])
    try:
        window = GdkX11.X11Window.foreign_new_for_display(display, int(window_id))
        pixel = Gdk.pixbuf_get_from_window(window, 4, height * 7 // 8, 1, 1)
        return pixel is not None and max(pixel.get_pixels()[:3]) < 200
    finally:
        display.close()


def processes_running(program):
    """Ids of the processes whose executable is `program`."""
    found = []
    for entry in os.listdir("/proc"):
        try:
            if entry.isdigit() and os.readlink(f"/proc/{entry}/exe") == program:
                found.append(int(entry))
        except OSError:
            pass
    return found


class InstallCase(unittest.TestCase):
    """The build installed into a prefix; the environment's desktop data is that prefix's and the system's."""

    def setUp(self):
        self.assertTrue(os.path.isdir(BUILD), "run through ctest: the build folder is missing")
        self.env = harness.Environment()
        self.addCleanup(self.env.close)
        self.prefix = self.env.path("prefix")
        self.env.run([CMAKE, "--install", BUILD, "--prefix", self.prefix])
        self.env.env["XDG_DATA_DIRS"] = os.path.join(self.prefix, "share") + ":/usr/share"
        self.program = os.path.join(self.prefix, "bin", "Quillet")
        self.folder = self.env.path("home", "notes")
        os.makedirs(self.folder)

    def note_file(self, name):
        path = os.path.join(self.folder, name)
        write_note_file(path, [note("trip-1", "<p>Packing list</p>")])
        return path

    def gio_open(self, path):
        # The program gio starts keeps gio's output open: nothing waits for its end.
        subprocess.run(["gio", "open", path], env=self.env.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       check=True, timeout=harness.STARTUP_LIMIT)

    def stop_program_later(self, pid):
        self.addCleanup(lambda: pid in processes_running(self.program) and os.kill(pid, 15))


class InstallTests(InstallCase):

    def test_the_install_holds_the_program_its_entry_its_file_type_and_its_icons(self):
        self.assertTrue(filecmp.cmp(self.program, QUILLET, shallow=False))
        entry = os.path.join(self.prefix, "share", "applications", ENTRY)
        self.env.run(["desktop-file-validate", entry])
        with open(entry) as text:
            keys = dict(line.rstrip("\n").split("=", 1) for line in text if "=" in line)
        self.assertEqual(keys["Exec"], f'"{self.program}" %F')
        self.assertEqual(keys["MimeType"], NOTE_TYPE + ";")
        for size in (32, 128, 256):
            icon = os.path.join(self.prefix, "share", "icons", "hicolor", f"{size}x{size}", "apps", keys["Icon"] + ".png")
            self.assertEqual(png_size(icon), (size, size))

        for name in ("Trip.quillet", "OLD NOTES.QUILLET"):
            out = self.env.run(["gio", "info", "-a", "standard::content-type", self.note_file(name)])
            self.assertIn("standard::content-type: " + NOTE_TYPE, out, name)
        self.assertIn(f"Default application for “{NOTE_TYPE}”: {ENTRY}", self.env.run(["gio", "mime", NOTE_TYPE]))

    def test_outside_a_desktop_environment_xdg_mime_types_a_note_file_and_names_quillet_for_it(self):
        # xdg-open's own path when no desktop environment is named: xdg-mime's generic answers.
        generic = {k: v for k, v in self.env.env.items() if k not in ("XDG_CURRENT_DESKTOP", "DESKTOP_SESSION")}
        for name in ("Trip.quillet", "OLD NOTES.QUILLET"):
            found = subprocess.run(["xdg-mime", "query", "filetype", self.note_file(name)], env=generic,
                                   capture_output=True, text=True, check=True).stdout
            self.assertEqual(found.strip(), NOTE_TYPE, name)
        default = subprocess.run(["xdg-mime", "query", "default", NOTE_TYPE], env=generic, capture_output=True,
                                 text=True, check=True).stdout
        self.assertEqual(default.strip(), ENTRY)

    def test_the_programs_windows_carry_the_entrys_window_class_and_the_icon_in_several_sizes(self):
        with open(os.path.join(self.prefix, "share", "applications", ENTRY)) as text:
            keys = dict(line.rstrip("\n").split("=", 1) for line in text if "=" in line)
        program = self.env.start([self.program], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(harness.kill_group, program)
        board = harness.find_window(self.env, "Quillet")
        # WM_CLASS is "instance", "class": docks group the windows under the entry whose StartupWMClass is the class.
        window_class = re.findall(r'"([^"]*)"', self.env.run(["xprop", "-id", board, "WM_CLASS"]))[1]
        self.assertEqual(keys.get("StartupWMClass"), window_class)
        icons = re.findall(r"Icon \((\d+) x (\d+)\)", self.env.run(["xprop", "-id", board, "_NET_WM_ICON"]))
        self.assertEqual(sorted({int(w) for w, h in icons if w == h}), [16, 24, 32, 48, 64, 128])

    def test_gio_open_starts_the_installed_program_with_the_files_import_preview(self):
        trip = self.note_file("Trip.quillet")
        # An access time before the change time: the program's read of the file moves it on.
        written = os.stat(trip)
        os.utime(trip, ns=(written.st_mtime_ns - 10**11, written.st_mtime_ns))
        unread = os.stat(trip).st_atime_ns

        self.gio_open(trip)
        pid = wait_until(lambda: processes_running(self.program), "the installed program")[0]
        self.stop_program_later(pid)
        self.assertEqual(harness.command_line(pid), [self.program, trip])
        board = harness.find_window(self.env, "Quillet")
        wait_until(lambda: os.stat(trip).st_atime_ns != unread, "the board to read the file")

        # The preview is the dialog over the board; from no focus, Shift+Tab twice reaches its Import button.
        wait_until(lambda: dimmed_edge(self.env, board), "a dialog over the board")
        for key in ("shift+Tab", "shift+Tab", "Return"):
            self.env.run(["xdotool", "key", "--window", board, key])
        stored = self.env.path("data", "com.quillet.app", "notes.json")
        wait_until(lambda: [n["html"] for n in read_json(stored, {"notes": []})["notes"]] == ["<p>Packing list</p>"],
                   "the previewed note imported into notes.json")
        wait_until(lambda: not dimmed_edge(self.env, board), "the dialog to close")

    def test_gio_open_hands_the_file_to_the_running_program_which_previews_it(self):
        driver = harness.Driver(self.env)
        self.addCleanup(driver.stop)
        page = driver.session(self.program, "Quillet")
        self.addCleanup(page.quit)
        wait_until(lambda: harness.texts(page, ".board-foot"), "the board")
        running = processes_running(self.program)

        self.gio_open(self.note_file("Trip.quillet"))
        self.assertEqual(wait_until(lambda: harness.texts(page, ".preview-list li"), "the file's import preview"),
                         ["Packing list"])
        self.assertEqual(harness.texts(page, ".modal p.muted"), ["From Trip.quillet"])
        wait_until(lambda: processes_running(self.program) == running, "the later launch to end")


class PrefixTextTests(unittest.TestCase):
    """A prefix whose path holds characters that the entry's Exec line has to escape."""

    def install(self, prefix):
        """The entry the install writes for the prefix. CMake writes into no folder whose path holds a
        backslash (it takes it for a separator); there the install's entry step runs on its own and puts the
        entry beside the prefix."""
        if "\\" not in prefix:
            subprocess.run([CMAKE, "--install", BUILD, "--prefix", prefix], check=True, stdout=subprocess.DEVNULL)
            return os.path.join(prefix, "share", "applications", ENTRY)
        program = os.path.join(prefix, "bin", "Quillet")
        entry = os.path.join(os.path.dirname(prefix), ENTRY)
        os.makedirs(os.path.dirname(program))
        subprocess.run([CMAKE, f"-DQUILLET_EXECUTABLE={program}", f"-DENTRY_TEMPLATE={DESKTOP}/{ENTRY}.in",
                        f"-DENTRY_FILE={entry}", "-P", os.path.join(DESKTOP, "desktop_entry.cmake")], check=True)
        return entry

    def test_the_entry_starts_the_program_of_a_prefix_holding_any_of_them(self):
        for character in ("%", '"', "\\", "$", "`"):
            with self.subTest(character=character), tempfile.TemporaryDirectory(prefix="quillet-install-") as root:
                prefix = os.path.join(root, f"pre{character}fix")
                entry = self.install(prefix)
                validation = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
                self.assertEqual(validation.returncode, 0, validation.stdout)

                # In place of the program, one that writes down how it was started.
                program = os.path.join(prefix, "bin", "Quillet")
                started = os.path.join(root, "started")
                with open(program, "w") as stand_in:
                    stand_in.write(f'#!/bin/sh\nprintf "%s\\n" "$0" "$@" > {shlex.quote(started)}.part\n'
                                   f"mv {shlex.quote(started)}.part {shlex.quote(started)}\n")
                os.chmod(program, 0o755)
                note_file = os.path.join(root, "a note.quillet")
                open(note_file, "w").close()
                app = Gio.DesktopAppInfo.new_from_filename(entry)
                self.assertIsNotNone(app, "GIO refused the entry")
                self.assertTrue(app.launch([Gio.File.new_for_path(note_file)], None))
                wait_until(lambda: os.path.exists(started), "the entry's program to start")
                with open(started) as record:
                    self.assertEqual(record.read().splitlines(), [program, note_file])


if __name__ == "__main__":
    unittest.main()
