"""scripts/run started from a terminal with neither a display nor a session bus, once all is built:
one line says Quillet runs on a hidden virtual display and how to stop it, the board shows, and
Ctrl+C ends everything that the script started."""

import os
import shutil
import signal
import subprocess
import tempfile
import unittest

import harness
from harness import wait_until

REPO = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
BUILD = os.environ.get("QUILLET_BUILD_DIR", "")


def session_programs(session):
    """{pid: program} of the processes in that session."""
    found = {}
    for entry in os.listdir("/proc"):
        try:
            if entry.isdigit() and os.getsid(int(entry)) == session:
                found[int(entry)] = harness.command_line(entry)[0]
        except (OSError, IndexError):
            pass
    return found


def environment_of(pid):
    with open(f"/proc/{pid}/environ", "rb") as environ:
        pairs = [item.split(b"=", 1) for item in environ.read().split(b"\0") if b"=" in item]
    return {key.decode(): value.decode() for key, value in pairs}


class RunScriptTests(unittest.TestCase):

    def test_a_start_without_display_says_so_once_shows_the_board_and_ctrl_c_ends_it(self):
        self.assertTrue(os.path.isdir(BUILD), "run through ctest: the build folder is missing")
        root = tempfile.mkdtemp(prefix="quillet-run-script-")
        self.addCleanup(shutil.rmtree, root, True)
        env = {key: value for key, value in os.environ.items()
               if key not in ("DISPLAY", "XAUTHORITY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS")}
        for name, sub in (("HOME", "home"), ("XDG_DATA_HOME", "data"), ("XDG_CONFIG_HOME", "config"),
                          ("XDG_CACHE_HOME", "cache"), ("XDG_RUNTIME_DIR", "runtime")):
            env[name] = os.path.join(root, sub)
            os.makedirs(env[name], mode=0o700)
        env["QUILLET_BUILD_DIR"] = BUILD
        program = os.path.join(BUILD, "Quillet")

        run = subprocess.Popen([os.path.join(REPO, "scripts", "run")], env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.PIPE, stderr=subprocess.STDOUT, start_new_session=True)
        self.addCleanup(harness.kill_group, run)

        pid = wait_until(lambda: [p for p, name in session_programs(run.pid).items() if name == program], "the program")[0]
        display = environment_of(pid)
        window_env = dict(env, DISPLAY=display["DISPLAY"], XAUTHORITY=display.get("XAUTHORITY", ""))
        wait_until(lambda: subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Quillet$"], env=window_env,
                                          capture_output=True).returncode == 0, "the board's window")
        # At start the board asks the Secret Service for the account, whose start is the last to report.
        wait_until(lambda: "/usr/bin/gnome-keyring-daemon" in session_programs(run.pid).values(), "the Secret Service")

        os.killpg(run.pid, signal.SIGINT)  # what Ctrl+C in the terminal does
        out, _ = run.communicate(timeout=harness.STARTUP_LIMIT)
        wait_until(lambda: not session_programs(run.pid), "every process of the run to end")
        self.assertEqual(out.decode().splitlines(),
                         ["run: no display, so Quillet runs on a hidden virtual one (Xvfb); Ctrl+C stops it"])


if __name__ == "__main__":
    unittest.main()
