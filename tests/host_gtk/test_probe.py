"""The GTK host end to end: the probe program under Xvfb, driven through WebKitWebDriver."""

import contextlib
import os
import subprocess
import unittest

import harness
from selenium.common.exceptions import TimeoutException

PROBE = os.environ.get("HOST_GTK_PROBE", "")
PROBE_NAME = "Quillet Probe"
GUARD = harness.STARTUP_LIMIT


class ProbeCase(unittest.TestCase):
    """One probe under WebDriver per test, in a fresh environment."""

    def setUp(self):
        self.assertTrue(os.access(PROBE, os.X_OK), "set HOST_GTK_PROBE to the probe program")
        self.env = harness.Environment()
        self.addCleanup(self.env.close)
        self.driver = harness.Driver(self.env)
        self.addCleanup(self.driver.stop)
        self.log = self.env.path("events.log")
        self.page = self.open_session()

    def open_session(self):
        session = self.driver.session(PROBE, PROBE_NAME, [f"--log={self.log}"])
        self.addCleanup(session.quit)
        return session

    def js(self, body, *args):
        return harness.run_async(self.page, body, *args)

    def rejection(self, body, *args):
        with self.assertRaises(harness.PageError) as caught:
            self.js(body, *args)
        return caught.exception


class WindowTests(ProbeCase):
    def test_board_window_maps_with_title_size_and_minimum(self):
        window = harness.find_window(self.env, "Probe Board")
        self.assertEqual(harness.window_title(self.env, window), "Probe Board")
        self.assertEqual(harness.window_geometry(self.env, window), (640, 480))
        self.assertEqual(harness.minimum_size(self.env, window), (400, 300))

        # A resize below the minimum stops at the minimum.
        self.js("await hostBridge.invoke('resize', {w: 100, h: 100});"
                "await new Promise((r) => { const f = () => innerWidth === 400 ? r() : setTimeout(f, 20); f(); });")
        self.assertEqual(harness.window_geometry(self.env, window), (400, 300))
        self.js("await hostBridge.invoke('resize', {w: 700, h: 500});"
                "await new Promise((r) => { const f = () => innerWidth === 700 ? r() : setTimeout(f, 20); f(); });")
        self.assertEqual(harness.window_geometry(self.env, window), (700, 500))

    def test_page_comes_from_the_asset_scheme(self):
        self.assertEqual(self.page.current_url, "quillet://localhost/index.html")
        self.assertTrue(self.js("return window.__moduleLoaded === true;"), "module script ran")
        # A path without an entry is answered with the entry page.
        answer = self.js("const r = await fetch('/no/such/file?x=1'); return [r.status, r.headers.get('Content-Type'),"
                         " await r.text()];")
        self.assertEqual(answer[0], 200)
        self.assertEqual(answer[1], "text/html")
        self.assertIn("probe-index", answer[2])
        script = self.js("const r = await fetch('/assets/app.js'); return r.headers.get('Content-Type');")
        self.assertEqual(script, "text/javascript")

    def test_bridge_is_present_but_not_enumerable(self):
        self.assertEqual(self.js("return [typeof window.hostBridge, Object.keys(window).includes('hostBridge'),"
                                 " 'hostBridge' in window];"), ["object", False, True])


class IpcTests(ProbeCase):
    def test_json_round_trip(self):
        value = {"a": [1, "x", None, True], "b": {"c": -2.5, "é": "ß"}}
        self.assertEqual(self.js("return await hostBridge.invoke('echo', args[0]);", value), value)
        self.assertEqual(self.js("return await hostBridge.invoke('echo');"), {})

    def test_raw_bytes_both_ways_with_a_header(self):
        cases = [
            ("new Uint8Array([0, 1, 255])", [0, 1, 255]),
            ("new Uint8Array([9, 8, 7]).buffer", [9, 8, 7]),
            ("new Uint8Array([5, 6, 7, 8]).subarray(1, 3)", [6, 7]),
            ("new Uint8Array(0)", []),
        ]
        for expression, sent in cases:
            with self.subTest(expression):
                answer = self.js(
                    "const b = await hostBridge.invoke('echo_bytes', " + expression + ", {headers: {'x-tag': 't1'}});"
                    "return [b instanceof ArrayBuffer, Array.from(new Uint8Array(b))];")
                self.assertEqual(answer, [True, list(b"t1:") + sent])

    def test_failures_reject_with_the_plain_error_text(self):
        cases = [
            ("hostBridge.invoke('fail')", "probe failure"),
            ("hostBridge.invoke('nope')", "Command nope not found"),
            ("hostBridge.invoke('plugin:window|close')", "Command plugin:window|close not allowed by ACL"),
            ("hostBridge.invoke('echo_bytes', {})", "expected raw bytes"),
        ]
        for call, text in cases:
            with self.subTest(call):
                error = self.rejection("return await " + call + ";")
                self.assertEqual((error.kind, error.text), ("string", text))

    def test_calling_window_comes_from_the_web_view(self):
        self.assertEqual(self.js("return await hostBridge.invoke('whoami', {window: 'other'});"), "main")

    def test_unparsable_json_body_is_an_error(self):
        answer = self.js("const r = await fetch('ipc://localhost/echo', {method: 'POST',"
                         " headers: {'Content-Type': 'application/json'}, body: '{not json'});"
                         "return [r.status, await r.json()];")
        self.assertEqual(answer, [400, "the request body is not valid JSON"])


class EventTests(ProbeCase):
    def test_event_sent_before_the_page_listened_arrives_once_it_listens(self):
        first = self.js("return await new Promise((resolve) => {"
                        "  let id; const seen = [];"
                        "  hostBridge.listen('early-event', (e) => { seen.push(e); }).then((i) => { id = i;"
                        "    resolve({id, seen}); });"
                        "});")
        self.assertEqual(len(first["seen"]), 1)
        self.assertEqual(first["seen"][0], {"event": "early-event", "id": first["id"], "payload": {"n": 1}})
        self.assertEqual(self.js("return await new Promise((resolve) =>"
                                 " hostBridge.listen('early-all', (e) => resolve(e.payload)));"), "to every page")

    def test_events_from_another_thread_reach_listeners_and_stop_after_unlisten(self):
        payload = self.js("const got = new Promise((resolve) => hostBridge.listen('ping', (e) => resolve(e.payload)));"
                          "await new Promise((r) => setTimeout(r, 0));"
                          "await hostBridge.invoke('emit', {event: 'ping', payload: {x: 2}, thread: true});"
                          "return await got;")
        self.assertEqual(payload, {"x": 2})

        # After unlisten the old handler gets nothing; the event waits for the next listener.
        seen = self.js("const old = []; const id = await hostBridge.listen('pong', (e) => old.push(e.payload));"
                       "await hostBridge.unlisten('pong', id);"
                       "await hostBridge.invoke('emit', {event: 'pong', payload: 'later'});"
                       "const next = await new Promise((resolve) => hostBridge.listen('pong', (e) => resolve(e.payload)));"
                       "return {old, next};")
        self.assertEqual(seen, {"old": [], "next": "later"})

    def test_reload_gives_the_new_page_its_events(self):
        self.js("await hostBridge.listen('early-event', () => {});")
        self.page.refresh()
        payload = self.js("await hostBridge.invoke('emit', {event: 'after-reload', payload: 7});"
                          "return await new Promise((resolve) => hostBridge.listen('after-reload',"
                          " (e) => resolve(e.payload)));")
        self.assertEqual(payload, 7)


class OriginTests(ProbeCase):
    def test_a_data_frame_cannot_call_ipc(self):
        frame_result = self.js(
            "const source = '<script>fetch(\"ipc://localhost/touch\", {method: \"POST\","
            " headers: {\"Content-Type\": \"application/json\"}, body: JSON.stringify({who: \"frame\"})})"
            ".then((r) => parent.postMessage(\"status \" + r.status, \"*\"),"
            " (e) => parent.postMessage(\"failed\", \"*\"));<' + '/script>';"
            "const answer = new Promise((resolve) => addEventListener('message', (e) => resolve(e.data)));"
            "const frame = document.createElement('iframe');"
            "frame.src = 'data:text/html,' + encodeURIComponent(source);"
            "document.body.appendChild(frame);"
            "return await answer;")
        self.assertIn(frame_result, ("failed", "status 403"))
        self.js("await hostBridge.invoke('touch', {who: 'top'});")
        self.assertEqual(self.js("return await hostBridge.invoke('touched');"), ["top"])

    def test_navigation_away_from_the_app_is_refused(self):
        self.js("window.marker = 'still here';")
        # A refused navigation never completes, so the driver's wait for it ends at this bound.
        self.page.set_page_load_timeout(10)
        with contextlib.suppress(TimeoutException):
            self.page.get("https://example.invalid/")
        self.assertEqual(self.page.current_url, "quillet://localhost/index.html")
        self.assertEqual(self.js("return window.marker;"), "still here")


class StorageTests(ProbeCase):
    def test_local_storage_persists_between_runs(self):
        self.js("localStorage.setItem('kept', 'yes');")
        self.page.close()  # the page closes its window: an orderly end of the first run
        self.page = self.open_session()
        self.assertEqual(self.js("return localStorage.getItem('kept');"), "yes")


class ExitTests(unittest.TestCase):
    def test_closing_the_last_window_ends_the_process_with_status_0(self):
        env = harness.Environment()
        self.addCleanup(env.close)
        log = env.path("events.log")
        probe = env.start([PROBE, "--page=close.html", f"--log={log}"], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
        self.addCleanup(harness.kill_group, probe)
        self.assertEqual(probe.wait(GUARD), 0)
        with open(log) as events:
            self.assertEqual(events.read().splitlines(), [
                "ready", "window main close-requested", "window main destroyed", "exit-requested none", "exit 0"])

    def test_restart_runs_the_program_again_with_its_arguments(self):
        env = harness.Environment()
        self.addCleanup(env.close)
        log = env.path("events.log")
        probe = env.start([PROBE, f"--log={log}", f"--restart-once={env.path('marker')}"],
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(harness.kill_group, probe)
        # The second run finds the marker and exits with 3 through the same process. Both requests come
        # from the setup step, which runs before the ready event.
        self.assertEqual(probe.wait(GUARD), 3)
        with open(log) as events:
            self.assertEqual(events.read().splitlines(), [
                "exit-requested 0", "ready", "exit 0", "exit-requested 3", "ready", "exit 3"])


if __name__ == "__main__":
    unittest.main()
