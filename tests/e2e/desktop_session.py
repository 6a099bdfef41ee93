"""A desktop login for end-to-end tests: a private session bus with an unlocked Secret Service, and the test
browser as the desktop's web browser. Several can run side by side, one per harness.Environment."""

import json
import os
import subprocess

import harness
from harness import wait_until

BROWSER_SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "test_browser.py")
BROWSER_DESKTOP_FILE = "quillet-test-browser.desktop"
KEYRING_PASSWORD = "test-keyring"
DEFAULT_KEYRING = "/org/freedesktop/secrets/aliases/default"
UNLOCK_PROMPT_TITLE = "Unlock Login Keyring"

# Starts gnome-keyring on the new bus, waits until the Secret Service answers, publishes the bus address
# (written beside, then renamed: never seen half written) and stays until its process group is ended.
SESSION_SCRIPT = r"""
eval "$(printf %s "$KEYRING_PASSWORD" | gnome-keyring-daemon --unlock --components=secrets)"
until dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q "boolean true"; do
  sleep 0.05
done
printf '%s\n' "$DBUS_SESSION_BUS_ADDRESS" > "$1.new"
mv "$1.new" "$1"
exec sleep infinity
"""


class KeyringSession:
    """dbus-run-session with gnome-keyring for the environment; sets the environment's DBUS_SESSION_BUS_ADDRESS,
    so that everything the environment starts afterwards (the driver, the program, secret-tool) uses it."""

    def __init__(self, environment):
        self.environment = environment
        address_file = environment.path("session-bus")
        with open(environment.path("session.log"), "w") as log:
            self.process = subprocess.Popen(
                ["dbus-run-session", "--", "sh", "-c", SESSION_SCRIPT, "session", address_file],
                env={**environment.env, "KEYRING_PASSWORD": KEYRING_PASSWORD}, stdout=log, stderr=subprocess.STDOUT,
                start_new_session=True)

        def address():
            if self.process.poll() is not None:
                raise RuntimeError("the session bus with the keyring did not start")
            if not os.path.exists(address_file):
                return None
            with open(address_file) as published:
                return published.read().strip()

        environment.env["DBUS_SESSION_BUS_ADDRESS"] = wait_until(address, "the session bus with the keyring")

    def lookup_secret(self, **attributes):
        """The secret of the item with these attributes, or None when there is none."""
        args = [part for pair in attributes.items() for part in pair]
        found = subprocess.run(["secret-tool", "lookup", *args], env=self.environment.env, capture_output=True)
        return found.stdout.decode() if found.returncode == 0 else None

    def secret_service(self, path, method, *args):
        """Calls the Secret Service over the session bus; its reply as dbus-send prints it."""
        return self.environment.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.secrets", path,
                                     method, *args], timeout=harness.STARTUP_LIMIT)

    def lock(self):
        """Locks the login keyring, as the desktop does at a new login that did not unlock it."""
        # secret-tool's own lock command crashes in this libsecret.
        self.secret_service("/org/freedesktop/secrets", "org.freedesktop.Secret.Service.Lock",
                            f"array:objpath:{DEFAULT_KEYRING}")

    def locked(self):
        reply = self.secret_service(DEFAULT_KEYRING, "org.freedesktop.DBus.Properties.Get",
                                    "string:org.freedesktop.Secret.Collection", "string:Locked")
        return "boolean true" in reply

    def unlock_prompt(self, unless=lambda: False):
        """The X window of the keyring's own unlock prompt once it shows, or None when `unless()` turns true first."""
        found = wait_until(lambda: unless() or harness.visible_windows(self.environment, UNLOCK_PROMPT_TITLE),
                           "the keyring's unlock prompt")
        return found[0] if isinstance(found, list) else None

    def answer_unlock_prompt(self, prompt, accept):
        """Types the keyring password into the prompt and confirms, or declines it with Escape."""
        def xdotool(*args):
            self.environment.run(["xdotool", *args], timeout=harness.STARTUP_LIMIT)

        xdotool("windowfocus", "--sync", prompt)
        if accept:
            xdotool("type", "--delay", "20", KEYRING_PASSWORD)
            xdotool("key", "Return")
        else:
            xdotool("key", "Escape")

    def stop(self):
        harness.kill_group(self.process)


def desktop_quote(argument):
    """One argument of a desktop entry's Exec key, quoted."""
    escaped = "".join("\\" + c if c in '"`$\\' else c for c in argument)
    return f'"{escaped}"'


class TestBrowser:
    """The test browser registered as the environment's default handler of the addresses of `schemes`
    (http and https unless given); each launch is recorded in a file of the environment."""

    def __init__(self, environment, schemes=("http", "https")):
        self.record = environment.path("browser.jsonl")
        applications = os.path.join(environment.env["XDG_DATA_HOME"], "applications")
        os.makedirs(applications, exist_ok=True)
        command = " ".join(desktop_quote(a) for a in ("/usr/bin/python3", BROWSER_SCRIPT, self.record))
        types = [f"x-scheme-handler/{scheme}" for scheme in schemes]
        with open(os.path.join(applications, BROWSER_DESKTOP_FILE), "w") as entry:
            entry.write("[Desktop Entry]\nType=Application\nName=Test Browser\nNoDisplay=true\n"
                        f"Exec={command} %u\nMimeType={''.join(t + ';' for t in types)}\n")
        with open(os.path.join(environment.env["XDG_CONFIG_HOME"], "mimeapps.list"), "w") as defaults:
            defaults.write("[Default Applications]\n" + "".join(f"{t}={BROWSER_DESKTOP_FILE}\n" for t in types))

    def launches(self):
        """Every launch so far, oldest first: {"opened": address, "visits": [{"url", "status", "location"}...]}."""
        if not os.path.exists(self.record):
            return []
        with open(self.record) as record:
            return [json.loads(line) for line in record if line.endswith("\n")]
