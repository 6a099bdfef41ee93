"""End-to-end harness for programs on the GTK host: Xvfb, WebKitWebDriver, temp home, X window queries.

Run under `dbus-run-session` so WebKit and GTK find a session bus of their own.
"""

import contextlib
import os
import re
import shutil
import signal
import socket
import subprocess
import tempfile
import time
import urllib.request

STARTUP_LIMIT = 60  # seconds; a guard against hangs, never a measured quantity


def wait_until(predicate, what, limit=STARTUP_LIMIT):
    """The predicate's first truthy value; fails the test once `limit` seconds pass without one."""
    deadline = time.monotonic() + limit
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(0.05)


def free_port():
    with socket.socket() as sock:
        sock.bind(("127.0.0.1", 0))
        return sock.getsockname()[1]


def kill_group(process):
    """Ends a process started with start_new_session=True together with everything it started."""
    if process is None or process.poll() is not None:
        return
    with contextlib.suppress(ProcessLookupError):
        os.killpg(process.pid, signal.SIGTERM)
    try:
        process.wait(10)
    except subprocess.TimeoutExpired:
        with contextlib.suppress(ProcessLookupError):
            os.killpg(process.pid, signal.SIGKILL)
        process.wait()


class Xvfb:
    """An X server on a free display number."""

    def __init__(self, screen="1280x1024x24"):
        read_fd, write_fd = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", screen, "-nolisten", "tcp"],
            pass_fds=[write_fd], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
        os.close(write_fd)
        with os.fdopen(read_fd) as reader:
            number = reader.readline().strip()
        if not number:
            kill_group(self.process)
            raise RuntimeError("Xvfb did not start")
        self.display = ":" + number

    def stop(self):
        kill_group(self.process)


class Environment:
    """A display plus a temporary HOME and XDG folders; `env` is what programs under test get."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="quillet-e2e-")
        self.xvfb = Xvfb()
        self.env = dict(os.environ)
        for name, sub in (("HOME", "home"), ("XDG_DATA_HOME", "data"), ("XDG_CONFIG_HOME", "config"),
                          ("XDG_CACHE_HOME", "cache")):
            path = os.path.join(self.root, sub)
            os.makedirs(path, exist_ok=True)
            self.env[name] = path
        # Private to this environment, so programs under test never meet another test's instance.
        runtime = os.path.join(self.root, "runtime")
        os.makedirs(runtime, mode=0o700)
        self.env["XDG_RUNTIME_DIR"] = runtime
        self.env["DISPLAY"] = self.xvfb.display
        self.env["WEBKIT_DISABLE_DMABUF_RENDERER"] = "1"
        self.env["NO_AT_BRIDGE"] = "1"

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def run(self, args, **kwargs):
        return subprocess.run(args, env=self.env, capture_output=True, text=True, check=True, **kwargs).stdout

    def start(self, args, **kwargs):
        return subprocess.Popen(args, env=self.env, start_new_session=True, **kwargs)

    def close(self):
        self.xvfb.stop()
        shutil.rmtree(self.root, ignore_errors=True)


def start_window_manager(environment):
    """Openbox on the environment's display, once it manages windows; stops with the environment's cleanup."""
    process = environment.start(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    deadline = time.monotonic() + STARTUP_LIMIT
    while "window id #" not in subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=environment.env,
                                              capture_output=True, text=True).stdout:
        if time.monotonic() > deadline or process.poll() is not None:
            kill_group(process)
            raise RuntimeError("the window manager did not start")
        time.sleep(0.05)
    return process


def net_wm_state(environment, window_id):
    """The window's _NET_WM_STATE atoms, as the window manager keeps them."""
    out = environment.run(["xprop", "-id", window_id, "_NET_WM_STATE"])
    return set(re.findall(r"_NET_WM_STATE_\w+", out))


class Driver:
    """WebKitWebDriver on a free port, and WebDriver sessions on a given program."""

    def __init__(self, environment):
        self.environment = environment
        self.port = free_port()
        self.log = open(environment.path("webdriver.log"), "w")
        self.process = environment.start(["WebKitWebDriver", f"--port={self.port}"], stdout=self.log,
                                         stderr=subprocess.STDOUT)
        self.url = f"http://127.0.0.1:{self.port}"
        deadline = time.monotonic() + STARTUP_LIMIT
        while True:
            try:
                urllib.request.urlopen(self.url + "/status", timeout=5).read()
                break
            except OSError:
                if time.monotonic() > deadline or self.process.poll() is not None:
                    raise RuntimeError("WebKitWebDriver did not start")
                time.sleep(0.1)

    def session(self, binary, browser_name, args=()):
        """A session whose browser is `binary`, launched with --automation and `args`.

        `browser_name` must be the name the program gives its automation session (its product name):
        the driver refuses a session whose browserName differs.
        """
        # Imported here so that tools needing only the display and process helpers run without Selenium.
        from selenium import webdriver
        from selenium.webdriver.webkitgtk.options import Options

        options = Options()
        options.set_capability("browserName", browser_name)
        options.binary_location = binary
        options.add_argument("--automation")
        for arg in args:
            options.add_argument(arg)
        session = webdriver.Remote(command_executor=self.url, options=options)
        session.set_script_timeout(STARTUP_LIMIT)
        return session

    def stop(self):
        kill_group(self.process)
        self.log.close()


def run_async(session, body, *args):
    """Runs `body` (the text of an async function body; `args` as `args`) in the page.

    Returns the resolved value, or raises PageError with the rejection's text.
    """
    script = (
        "const done = arguments[arguments.length - 1];"
        "const args = Array.prototype.slice.call(arguments, 0, arguments.length - 1);"
        "(async () => {" + body + "})().then("
        "(value) => done({ ok: true, value: value === undefined ? null : value }),"
        "(error) => done({ ok: false, type: typeof error, error: String(error) }));")
    result = session.execute_async_script(script, *args)
    if not result["ok"]:
        raise PageError(result["error"], result["type"])
    return result["value"]


def texts(session, selector):
    """The textContent of every element matching `selector`, in document order."""
    return run_async(session, "return Array.from(document.querySelectorAll(args[0]), (e) => e.textContent);", selector)


def click_text(session, selector, text):
    """Clicks the element matching `selector` whose text is `text` (once there is one), as a user would."""
    from selenium.webdriver.common.by import By

    wait_until(lambda: text in texts(session, selector), f"{selector} {text!r}")
    for element in session.find_elements(By.CSS_SELECTOR, selector):
        if element.text == text:
            element.click()
            return
    raise AssertionError(f"no {selector} {text!r}")


def switch_to_note_page(session, note_id):
    """Points the session at the page of the note's window once it shows its bar."""
    def found():
        for handle in session.window_handles:
            session.switch_to.window(handle)
            if session.execute_script("return location.search === arguments[0] && "
                                      "!!document.querySelector('.note-bar');", "?note=" + note_id):
                return True
        return False

    wait_until(found, f"the page of {note_id}")


class PageError(Exception):
    def __init__(self, text, kind):
        super().__init__(text)
        self.text = text
        self.kind = kind


def find_window(environment, title):
    """The X window id of the mapped window with that exact title (waits until it exists)."""
    out = environment.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", f"^{re.escape(title)}$"],
                          timeout=STARTUP_LIMIT)
    return out.split()[0]


def visible_windows(environment, title):
    """Ids of the mapped windows with that exact title now; none while one is being destroyed."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{re.escape(title)}$"],
                           env=environment.env, capture_output=True, text=True)
    return found.stdout.split()


def command_line(pid):
    """The process's arguments, its program first."""
    with open(f"/proc/{pid}/cmdline", "rb") as cmdline:
        return cmdline.read().decode().split("\0")[:-1]


def window_geometry(environment, window_id):
    """(width, height) of the window's own area, from xwininfo."""
    out = environment.run(["xwininfo", "-id", window_id])
    width = int(re.search(r"Width:\s+(\d+)", out).group(1))
    height = int(re.search(r"Height:\s+(\d+)", out).group(1))
    return width, height


def window_title(environment, window_id):
    return environment.run(["xdotool", "getwindowname", window_id]).strip()


def minimum_size(environment, window_id):
    """The minimum size the window asks of the window manager (WM_NORMAL_HINTS), or None."""
    out = environment.run(["xprop", "-id", window_id, "WM_NORMAL_HINTS"])
    match = re.search(r"program specified minimum size:\s+(\d+) by (\d+)", out)
    return (int(match.group(1)), int(match.group(2))) if match else None
