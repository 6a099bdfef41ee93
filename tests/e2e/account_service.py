"""The local account service (tools/account-service) as a separate process on a fixed loopback port,
keeping its data in a file so that it can be stopped and started again."""

import json
import os
import subprocess
import urllib.request

import harness

RUN = os.environ.get("QUILLET_ACCOUNT_SERVICE", "")
# The page's own origin, the one WebKit sends in Origin from the embedded pages.
APP_ORIGIN = "quillet://localhost"


class AccountService:

    def __init__(self, environment, port):
        self.environment = environment
        self.port = port
        self.origin = f"http://127.0.0.1:{port}"
        self.data = environment.path("account-service.json")
        self.log = environment.path("account-service.log")
        self.process = None
        self.start()

    def start(self):
        with open(self.log, "a") as log:
            self.process = self.environment.start(
                [RUN, "--port", str(self.port), "--data", self.data, "--origin", APP_ORIGIN],
                stdout=subprocess.PIPE, stderr=log, text=True)
        printed = self.process.stdout.readline().strip()
        if printed != self.origin:
            harness.kill_group(self.process)
            with open(self.log) as log:
                raise RuntimeError(f"the account service did not start on {self.origin}: {log.read()}")

    def stop(self):
        """Ends the process; its data stays in the file for the next start."""
        harness.kill_group(self.process)

    def control(self, name, *args):
        request = urllib.request.Request(f"{self.origin}/control/{name}", data=json.dumps(list(args)).encode(),
                                         headers={"content-type": "application/json"})
        with urllib.request.urlopen(request, timeout=harness.STARTUP_LIMIT) as reply:
            return json.load(reply)["result"]
