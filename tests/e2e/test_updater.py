"""The updater end to end: a test build of Quillet that trusts only the build's test CA and update key,
run from a copy in a temporary folder, against a local HTTPS update server."""

import base64
import filecmp
import json
import os
import shutil
import subprocess
import unittest

import harness
from harness import wait_until
from test_board import note, write_note_file

EXE = os.environ.get("QUILLET_UPDATE_EXE", "")
NEXT = os.environ.get("QUILLET_UPDATE_NEXT", "")
KEYS = os.environ.get("QUILLET_UPDATE_KEYS", "")
PORT = int(os.environ.get("QUILLET_UPDATE_PORT", "0"))
SERVER = os.environ.get("QUILLET_HTTPS_SERVER", "")
FEED_PATH = "updates/quillet/latest.json"


def sign(path):
    """The updater's signature setting for the file: base64 of the minisign signature file."""
    subprocess.run(["minisign", "-S", "-s", os.path.join(KEYS, "update.key"), "-m", path], check=True,
                   capture_output=True)
    with open(path + ".minisig", "rb") as signature:
        return base64.b64encode(signature.read()).decode()


def running_exe(pid):
    try:
        return os.readlink(f"/proc/{pid}/exe")
    except OSError:
        return None


def exe_inode(pid):
    try:
        return os.stat(f"/proc/{pid}/exe").st_ino
    except OSError:
        return None


def dialog_title(page):
    """The update dialog's heading, or None while the page shows no update dialog."""
    return page.execute_script("const t = document.getElementById('update-title'); return t && t.textContent;")


def click_button(page, text):
    from selenium.webdriver.common.by import By
    page.find_element(By.XPATH, f"//button[text()='{text}']").click()


def restart(page):
    """Asks for the restart; the session may lose its page before the answer arrives."""
    from selenium.common.exceptions import WebDriverException
    try:
        harness.run_async(page, "return await hostBridge.invoke('plugin:process|restart');")
    except WebDriverException:
        pass


class AttachedDriver:
    """WebKitWebDriver on a program that listens for automation itself (WEBKIT_INSPECTOR_SERVER), as one
    started with --automation does again after a restart."""

    def __init__(self, environment, inspector_port):
        self.port = harness.free_port()
        self.log = open(environment.path(f"webdriver-{self.port}.log"), "w")
        self.process = environment.start(["WebKitWebDriver", f"--port={self.port}",
                                          f"--target=127.0.0.1:{inspector_port}"], stdout=self.log,
                                         stderr=subprocess.STDOUT)

    def session(self):
        from selenium import webdriver
        from selenium.webdriver.webkitgtk.options import Options

        options = Options()
        options.set_capability("browserName", "Quillet")

        def connect():
            try:
                return webdriver.Remote(command_executor=f"http://127.0.0.1:{self.port}", options=options)
            except Exception:
                return None

        session = wait_until(connect, "an automation session on the running program")
        session.set_script_timeout(harness.STARTUP_LIMIT)
        return session

    def stop(self):
        harness.kill_group(self.process)
        self.log.close()


class UpdaterCase(unittest.TestCase):
    """A copy of the test build, its update site, and the HTTPS server for it on the build's port."""

    def setUp(self):
        for path in (EXE, NEXT, SERVER):
            self.assertTrue(os.path.exists(path), "run through ctest: the test builds and server are missing")
        self.env = harness.Environment()
        self.addCleanup(self.env.close)
        os.makedirs(self.env.path("app"))
        self.program = self.env.path("app", "Quillet")
        shutil.copy2(EXE, self.program)
        self.site = self.env.path("site")
        os.makedirs(os.path.join(self.site, os.path.dirname(FEED_PATH)))
        self.request_log = self.env.path("requests.log")
        self.server = self.env.start(
            ["python3", SERVER, "--root", self.site, "--port", str(PORT), "--cert", os.path.join(KEYS, "server.pem"),
             "--key", os.path.join(KEYS, "server.key"), "--log", self.request_log], stdout=subprocess.PIPE, text=True)
        self.addCleanup(harness.kill_group, self.server)
        self.assertEqual(self.server.stdout.readline().strip(), str(PORT))
        self.driver = harness.Driver(self.env)
        self.addCleanup(self.driver.stop)

    def publish(self, version, package, signature=None):
        """Puts `package` on the site and a feed offering it as `version`."""
        served = os.path.join(self.site, "Quillet-" + version)
        shutil.copyfile(package, served)
        if signature is None:
            signature = sign(served)
        feed = {"version": version, "notes": "Sharper ink", "pub_date": "2026-12-01T00:00:00Z",
                "platforms": {"linux-x86_64": {"url": f"https://127.0.0.1:{PORT}/Quillet-{version}",
                                               "signature": signature}}}
        with open(os.path.join(self.site, FEED_PATH), "w") as out:
            json.dump(feed, out)

    def feed_requests(self):
        if not os.path.exists(self.request_log):
            return 0
        with open(self.request_log) as log:
            return sum(1 for line in log if line.strip() == "/" + FEED_PATH)

    def assert_runs_installed_version(self, pid, version):
        """The same process now runs the installed file, shows a new board window, and is that version."""
        wait_until(lambda: exe_inode(pid) == os.stat(self.program).st_ino, "the restart into the installed file")
        self.assertEqual(running_exe(pid), os.path.realpath(self.program))
        # The old board window may still be going away when the search starts.
        wait_until(lambda: harness.visible_windows(self.env, "Quillet"), "the restarted board window")
        os.kill(pid, 15)
        wait_until(lambda: running_exe(pid) is None, "the restarted program to end")

        # The first session lost its program with the exec: a new driver asks the installed program.
        self.driver.stop()
        self.driver = harness.Driver(self.env)
        self.addCleanup(self.driver.stop)
        page = self.launch()
        self.assertEqual(harness.run_async(page, "return await hostBridge.invoke('plugin:app|version');"), version)
        page.quit()

    def launch(self):
        page = self.driver.session(self.program, "Quillet")
        harness.find_window(self.env, "Quillet")
        return page

    def program_pid(self):
        """The process running the copy (by its executable, which an update leaves at the same path)."""
        real = os.path.realpath(self.program)

        def find():
            for entry in os.listdir("/proc"):
                if entry.isdigit() and (running_exe(entry) or "").startswith(real):
                    return int(entry)
            return None

        return wait_until(find, "the program's process")


class UpdaterTests(UpdaterCase):

    def test_a_newer_signed_package_installs_and_the_restarted_program_runs_it(self):
        self.publish("0.1.5", NEXT)
        page = self.launch()
        pid = self.program_pid()
        offer = harness.run_async(page, "return await hostBridge.invoke('plugin:updater|check', {});")
        self.assertEqual(offer["version"], "0.1.5")
        self.assertEqual(offer["currentVersion"], "0.1.4")
        self.assertEqual(offer["body"], "Sharper ink")
        progress = harness.run_async(page, """
            const seen = [];
            let finished;
            const done = new Promise((resolve) => { finished = resolve; });
            await hostBridge.listen('update-progress', (e) => {
              seen.push(e.payload.event);
              if (e.payload.event === 'Finished') finished();
            });
            await hostBridge.invoke('plugin:updater|download_and_install', {rid: args[0], event: 'update-progress'});
            await done;
            return seen;""", offer["rid"])
        self.assertEqual(progress[0], "Started")
        self.assertEqual(progress[-1], "Finished")
        self.assertEqual(set(progress[1:-1]), {"Progress"})
        self.assertTrue(filecmp.cmp(self.program, NEXT, shallow=False))
        self.assertEqual(running_exe(pid), os.path.realpath(self.program) + " (deleted)")

        restart(page)
        self.assert_runs_installed_version(pid, "0.1.5")


class UpdateDialogTests(UpdaterCase):
    """Through the board's update dialog."""

    def test_a_newer_signed_package_installs_through_the_dialog_and_the_restarted_program_runs_it(self):
        self.publish("0.1.5", NEXT)
        old_inode = os.stat(self.program).st_ino
        page = self.launch()
        pid = self.program_pid()
        self.assertEqual(wait_until(lambda: dialog_title(page), "the update dialog"), "Update available")
        self.assertEqual(page.execute_script(
            "return document.querySelector('[aria-labelledby=update-title] p').textContent;"),
            "Quillet 0.1.5 is ready to install.")
        click_button(page, "Install update")
        # The page installs, then asks for the restart: the same process runs the installed file.
        wait_until(lambda: os.stat(self.program).st_ino != old_inode, "the installed file")
        self.assertTrue(filecmp.cmp(self.program, NEXT, shallow=False))
        self.assert_runs_installed_version(pid, "0.1.5")

    def test_a_package_with_a_bad_signature_is_refused_in_the_dialog_and_changes_nothing(self):
        other = self.env.path("other.bin")
        with open(other, "wb") as out:
            out.write(b"not the package")
        self.publish("0.1.5", NEXT, signature=sign(other))
        page = self.launch()
        wait_until(lambda: dialog_title(page), "the update dialog")
        click_button(page, "Install update")
        error = wait_until(lambda: page.execute_script(
            "const e = document.querySelector('.update-error'); return e && e.textContent;"), "the update error")
        self.assertEqual(error, "the update's signature does not match the update key")
        self.assertTrue(filecmp.cmp(self.program, EXE, shallow=False))
        self.assertEqual(os.listdir(self.env.path("app")), ["Quillet"])
        page.quit()

    def test_a_feed_that_is_not_newer_shows_no_dialog(self):
        self.publish("0.1.4", NEXT)
        page = self.launch()
        # The board's own check has been served; a second check answers after it.
        wait_until(lambda: self.feed_requests() >= 1, "the board's update check")
        self.assertIsNone(harness.run_async(page, "return await hostBridge.invoke('plugin:updater|check', {});"))
        harness.run_async(page, "await new Promise((resolve) => requestAnimationFrame(() => resolve()));")
        self.assertIsNone(dialog_title(page))
        page.quit()


class RestartArgumentTests(UpdaterCase):
    """A program started with a note file restarts after an update without it."""

    def test_the_restart_after_an_update_names_no_note_file_and_shows_no_import_preview(self):
        self.publish("0.1.5", NEXT)
        trip = self.env.path("home", "Trip.quillet")
        write_note_file(trip, [note("trip-1", "<p>Packing list</p>")])
        inspector = harness.free_port()
        self.env.env["WEBKIT_INSPECTOR_SERVER"] = f"127.0.0.1:{inspector}"
        program = self.env.start([self.program, "--automation", trip])
        self.addCleanup(harness.kill_group, program)
        first = AttachedDriver(self.env, inspector)
        self.addCleanup(first.stop)
        page = first.session()
        self.assertEqual(wait_until(lambda: harness.texts(page, ".preview-list li"), "the file's import preview"),
                         ["Packing list"])

        old_inode = os.stat(self.program).st_ino
        offer = harness.run_async(page, "return await hostBridge.invoke('plugin:updater|check', {});")
        harness.run_async(page, "await hostBridge.invoke('plugin:updater|download_and_install', "
                                "{rid: args[0], event: 'update-progress'});", offer["rid"])
        self.assertNotEqual(os.stat(self.program).st_ino, old_inode)
        restart(page)
        # The new image shows in /proc before its arguments do.
        wait_until(lambda: exe_inode(program.pid) == os.stat(self.program).st_ino and harness.command_line(program.pid),
                   "the restart into the installed file")
        self.assertEqual(harness.command_line(program.pid), [self.program, "--automation"])

        first.stop()
        second = AttachedDriver(self.env, inspector)
        self.addCleanup(second.stop)
        page = second.session()
        self.assertEqual(harness.run_async(page, "return await hostBridge.invoke('plugin:app|version');"), "0.1.5")
        wait_until(lambda: harness.texts(page, ".board-foot"), "the restarted board")
        self.assertEqual(harness.run_async(page, "return await hostBridge.invoke('take_pending_open');"), [])
        self.assertEqual(harness.texts(page, ".modal"), [])


if __name__ == "__main__":
    unittest.main()
