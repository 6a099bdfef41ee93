"""The GTK host end to end: the probe program under Xvfb, driven through WebKitWebDriver."""

import contextlib
import os
import signal
import subprocess
import time
import unittest

import harness
import x11_close
import x_window
from selenium.common.exceptions import TimeoutException

PROBE = os.environ.get("HOST_GTK_PROBE", "")
PROBE_NAME = "Quillet Probe"
GUARD = harness.STARTUP_LIMIT


class ProbeCase(unittest.TestCase):
    """One probe under WebDriver per test, in a fresh environment."""

    extra_env = {}
    page_args = ()

    def setUp(self):
        self.assertTrue(os.access(PROBE, os.X_OK), "set HOST_GTK_PROBE to the probe program")
        self.env = harness.Environment()
        self.addCleanup(self.env.close)
        self.env.env.update(self.extra_env)
        self.driver = harness.Driver(self.env)
        self.addCleanup(self.driver.stop)
        self.log = self.env.path("events.log")
        self.page = self.open_session()

    def open_session(self):
        session = self.driver.session(PROBE, PROBE_NAME, [f"--log={self.log}", *self.page_args])
        self.addCleanup(session.quit)
        return session

    def js(self, body, *args):
        return harness.run_async(self.page, body, *args)

    def rejection(self, body, *args):
        with self.assertRaises(harness.PageError) as caught:
            self.js(body, *args)
        return caught.exception

    def window_call(self, command, args=None):
        return self.js("return await hostBridge.invoke('plugin:window|' + args[0], args[1] || {});", command, args)

    def window_error(self, command, args=None):
        return self.rejection("return await hostBridge.invoke('plugin:window|' + args[0], args[1] || {});", command,
                              args).text

    def open_note(self, label, title, **options):
        self.js("await hostBridge.invoke('open_window', Object.assign({label: args[0], title: args[1]}, args[2]));",
                label, title, options)

    def op(self, label, op, a=0, b=0):
        self.js("await hostBridge.invoke('window_op', {label: args[0], op: args[1], a: args[2], b: args[3]});",
                label, op, a, b)

    def on_page_of(self, title):
        """Switches the session to the page whose document is in the window with that title."""
        for handle in self.page.window_handles:
            self.page.switch_to.window(handle)
            if self.js("return await hostBridge.invoke('plugin:window|title');") == title:
                return
        self.fail("no page in a window titled " + title)

    def wait_for(self, predicate, what):
        deadline = time.monotonic() + GUARD
        while not predicate():
            if time.monotonic() > deadline:
                self.fail("timed out waiting for " + what)
            time.sleep(0.05)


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

    def test_nesting_is_passed_on_up_to_its_limit(self):
        nested = "const nest = (n) => JSON.parse('['.repeat(n) + ']'.repeat(n));"
        self.assertEqual(self.js(nested + "return JSON.stringify(await hostBridge.invoke('echo', {a: nest(127)}));"),
                         '{"a":' + "[" * 127 + "]" * 127 + "}")
        error = self.rejection(nested + "return await hostBridge.invoke('echo', {a: nest(128)});")
        self.assertEqual(error.text, "the request body nests arrays and objects deeper than 128 levels")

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
            ("hostBridge.invoke('plugin:window|set_position')", "Command plugin:window|set_position not allowed by ACL"),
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

    def test_close_command_asks_first_and_destroy_does_not(self):
        cases = [
            ("close", ["ready", "window main close-requested", "window main destroyed", "exit-requested none", "exit 0"]),
            ("destroy", ["ready", "window main destroyed", "exit-requested none", "exit 0"]),
        ]
        for command, lines in cases:
            with self.subTest(command):
                env = harness.Environment()
                self.addCleanup(env.close)
                log = env.path("events.log")
                probe = env.start([PROBE, f"--page=end.html?by={command}", f"--log={log}"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                self.addCleanup(harness.kill_group, probe)
                self.assertEqual(probe.wait(GUARD), 0)
                with open(log) as events:
                    self.assertEqual(events.read().splitlines(), lines)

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

class OrderlyEndTests(unittest.TestCase):
    """Every end but a destroy lets the page run "beforeunload" and have its calls answered first."""

    def start(self, page):
        env = harness.Environment()
        self.addCleanup(env.close)
        log = env.path("events.log")
        probe = env.start([PROBE, f"--page={page}", f"--log={log}"], stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
        self.addCleanup(harness.kill_group, probe)

        def lines():
            if not os.path.exists(log):
                return []
            with open(log) as events:
                return events.read().splitlines()

        harness.wait_until(lambda: "page ready" in lines(), "the page")
        return env, probe, lines

    def test_the_unload_call_is_answered_before_the_window_goes(self):
        cases = [("window manager", None, ["window main close-requested", "page unloading", "window main destroyed",
                                           "exit-requested none"])]
        cases += [(number.name, number, ["exit-requested 0", "page unloading"])
                  for number in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)]
        for name, number, lines in cases:
            with self.subTest(name):
                env, probe, logged = self.start("unload.html")
                if number is None:
                    x11_close.close_window(env.xvfb.display, harness.find_window(env, "Probe Board"))
                else:
                    probe.send_signal(number)
                self.assertEqual(probe.wait(GUARD), 0)
                self.assertEqual(logged(), ["ready", "page ready", *lines, "exit 0"])

    def test_a_page_that_hangs_in_its_unload_is_not_waited_for_long(self):
        env, probe, logged = self.start("hang.html")
        probe.send_signal(signal.SIGTERM)
        self.assertEqual(probe.wait(GUARD), 0)
        self.assertEqual(logged(), ["ready", "page ready", "exit-requested 0", "exit 0"])


class PlacementTests(ProbeCase):
    def test_hidden_window_is_placed_then_shown_borderless_and_kept_above(self):
        self.open_note("note-a", "Note A", alwaysOnTop=True)
        self.op("note-a", "set_size", 500, 300)
        self.op("note-a", "set_position", 130, 70)
        self.assertEqual(x_window.visible_windows(self.env, "Note A"), [], "mapped before show")
        self.op("note-a", "show")
        note = harness.find_window(self.env, "Note A")
        self.assertEqual(harness.window_geometry(self.env, note), (500, 300))
        self.assertEqual(x_window.position(self.env, note), (130, 70))
        self.assertEqual(x_window.size_hint(self.env, note, "minimum"), (220, 44))
        self.assertIsNone(x_window.size_hint(self.env, note, "maximum"))
        # Motif hints with the decorations flag set and no decorations: borderless.
        self.assertRegex(x_window.prop(self.env, note, "_MOTIF_WM_HINTS"), r"= 0x2, 0x[0-9a-f]+, 0x0\b")
        self.assertIn("_NET_WM_STATE_ABOVE", x_window.prop(self.env, note, "_NET_WM_STATE"))

        self.on_page_of("Note A")
        self.assertEqual(self.window_call("outer_position"), {"x": 130, "y": 70})
        self.assertEqual(self.window_call("inner_size"), {"width": 500, "height": 300})
        self.assertEqual([self.window_call(q) for q in ("is_always_on_top", "is_decorated", "is_visible")],
                         [True, False, True])
        self.window_call("set_always_on_top", {"value": False})
        self.assertFalse(self.window_call("is_always_on_top"))

    def test_focus_unminimize_and_destroy_without_a_close_request(self):
        self.open_note("note-b", "Note B", visible=True)
        harness.find_window(self.env, "Note B")
        self.op("note-b", "unminimize")
        self.op("note-b", "set_focus")
        self.on_page_of("Note B")
        self.wait_for(lambda: self.window_call("is_focused"), "the note window's focus")
        self.page.switch_to.window(self.page.window_handles[0])
        self.op("note-b", "destroy")
        self.wait_for(lambda: x_window.visible_windows(self.env, "Note B") == [], "the window to go")
        with open(self.log) as events:
            lines = events.read().splitlines()
        self.assertIn("window note-b destroyed", lines)
        self.assertNotIn("window note-b close-requested", lines)
        self.assertEqual(self.window_call("get_all_windows"), ["main"])


class WindowCommandTests(ProbeCase):
    def test_queries_answer_the_wire_shapes(self):
        screen = {"position": {"x": 0, "y": 0}, "size": {"width": 1280, "height": 1024}}
        monitor = {"name": "screen", **screen, "workArea": screen, "scaleFactor": 1}
        x_window.pointer(self.env, "mousemove", 200, 300)
        expected = {
            "outer_position": {"x": 0, "y": 0}, "inner_position": {"x": 0, "y": 0},
            "inner_size": {"width": 640, "height": 480}, "outer_size": {"width": 640, "height": 480},
            "scale_factor": 1, "title": "Probe Board", "cursor_position": {"x": 200, "y": 300},
            "get_all_windows": ["main"], "available_monitors": [monitor], "primary_monitor": monitor,
            "current_monitor": monitor, "is_always_on_top": False, "is_closable": True, "is_decorated": True,
            "is_enabled": True, "is_fullscreen": False, "is_maximizable": True, "is_maximized": False,
            "is_minimizable": True, "is_minimized": False, "is_resizable": True, "is_visible": True,
        }
        for command, answer in expected.items():
            with self.subTest(command):
                self.assertEqual(self.window_call(command), answer)
        self.assertIn(self.window_call("theme"), ("light", "dark"))
        self.assertIsInstance(self.window_call("is_focused"), bool)
        for point, answer in (({"x": 5, "y": 1023.5}, monitor), ({"x": -1, "y": 5}, None), ({"x": 1280, "y": 0}, None)):
            with self.subTest(point=point):
                self.assertEqual(self.window_call("monitor_from_point", point), answer)

    def test_errors_are_plain_texts(self):
        cases = [
            ("monitor_from_point", {"x": 1}, "invalid args `y` for command `plugin:window|monitor_from_point`: "
                                             "missing required key"),
            ("set_size", {"width": 10, "height": 10}, "invalid args `unit` for command `plugin:window|set_size`: "
                                                      "missing required key"),
            ("set_size", {"width": 10, "height": 10, "unit": "inch"},
             "invalid args `unit` for command `plugin:window|set_size`: expected \"logical\" or \"physical\""),
            ("set_size", {"width": "10", "height": 10, "unit": "logical"},
             "invalid args `width` for command `plugin:window|set_size`: expected a number"),
            ("set_size", {"width": 10, "height": -1, "unit": "logical"},
             "invalid args `height` for command `plugin:window|set_size`: negative size"),
            ("set_always_on_top", {"value": 1},
             "invalid args `value` for command `plugin:window|set_always_on_top`: expected a boolean"),
            ("set_title", {}, "invalid args `title` for command `plugin:window|set_title`: missing required key"),
        ]
        for command, args, text in cases:
            with self.subTest(command=command, args=args):
                self.assertEqual(self.window_error(command, args), text)

    def test_set_size_and_title_act_on_the_calling_window(self):
        window = harness.find_window(self.env, "Probe Board")
        for size, unit, seen in (((500.4, 400), "logical", (500, 400)), ((610, 420), "physical", (610, 420))):
            with self.subTest(unit=unit):
                self.window_call("set_size", {"width": size[0], "height": size[1], "unit": unit})
                self.wait_for(lambda: harness.window_geometry(self.env, window) == seen, f"the size {seen}")
        self.window_call("set_title", {"title": "Renamed ✓"})
        self.assertEqual(harness.window_title(self.env, window), "Renamed ✓")
        # Without a window manager these change nothing on the screen; they still answer.
        for command in ("internal_toggle_maximize", "set_focus", "minimize"):
            self.assertIsNone(self.window_call(command))


class ScaledWindowTests(ProbeCase):
    extra_env = {"GDK_SCALE": "2"}

    def test_physical_geometry_at_scale_two(self):
        self.open_note("note-a", "Note A")
        self.op("note-a", "set_size", 640, 680)
        self.op("note-a", "set_position", 100, 50)
        self.op("note-a", "show")
        note = harness.find_window(self.env, "Note A")
        self.assertEqual(harness.window_geometry(self.env, note), (640, 680))
        self.assertEqual(x_window.position(self.env, note), (100, 50))
        self.on_page_of("Note A")
        self.assertEqual(self.js("return [innerWidth, innerHeight];"), [320, 340])
        self.assertEqual(self.window_call("scale_factor"), 2)
        self.assertEqual(self.window_call("inner_size"), {"width": 640, "height": 680})
        self.assertEqual(self.window_call("outer_position"), {"x": 100, "y": 50})
        self.assertEqual(self.window_call("primary_monitor")["size"], {"width": 1280, "height": 1024})
        self.window_call("set_size", {"width": 300, "height": 200, "unit": "logical"})
        self.wait_for(lambda: harness.window_geometry(self.env, note) == (600, 400), "the logical size")
        self.window_call("set_size", {"width": 500, "height": 300, "unit": "physical"})
        self.wait_for(lambda: harness.window_geometry(self.env, note) == (500, 300), "the physical size")


class WindowEventTests(ProbeCase):
    RECORD = ("window.__got = [];"
              "for (const name of args[0]) await hostBridge.listen(name, (e) => __got.push([e.event, e.payload]));")

    def received(self):
        return self.js("return window.__got;")

    def test_emit_reaches_every_page_and_emit_to_only_its_target(self):
        names = ["hello", "only"]
        self.open_note("note-a", "Note A", visible=True)
        harness.find_window(self.env, "Note A")
        self.on_page_of("Note A")
        self.js(self.RECORD, names)
        self.on_page_of("Probe Board")
        self.js(self.RECORD, names)
        self.js("await hostBridge.invoke('plugin:event|emit_to', {target: 'note-a', event: 'only', payload: 1});"
                "await hostBridge.invoke('plugin:event|emit', {event: 'hello', payload: {n: 2}});")
        # Scripts reach a page in order: once "hello" is there, an "only" for this page would be too.
        self.wait_for(lambda: len(self.received()) == 1, "hello on the board")
        self.assertEqual(self.received(), [["hello", {"n": 2}]])
        self.on_page_of("Note A")
        self.wait_for(lambda: len(self.received()) == 2, "both events on the note")
        self.assertEqual(self.received(), [["only", 1], ["hello", {"n": 2}]])
        self.assertEqual(self.rejection("await hostBridge.invoke('plugin:event|emit_to', {target: 'none', event: 'x'});")
                         .text, "window not found: none")

    def test_moved_and_resized_reach_only_the_own_page(self):
        names = ["host:window-moved", "host:window-resized"]
        self.open_note("note-a", "Note A", visible=True)
        note = harness.find_window(self.env, "Note A")
        self.on_page_of("Note A")
        self.js(self.RECORD, names)
        self.on_page_of("Probe Board")
        self.js(self.RECORD, names)
        board_before = self.received()

        self.env.run(["xdotool", "windowmove", note, "300", "200"])
        self.env.run(["xdotool", "windowsize", note, "400", "250"])
        self.on_page_of("Note A")
        self.wait_for(lambda: ["host:window-resized", {"width": 400, "height": 250}] in self.received(),
                      "the note's resize")
        self.assertIn(["host:window-moved", {"x": 300, "y": 200}], self.received())

        # The board hears of its own move only.
        board = harness.find_window(self.env, "Probe Board")
        self.env.run(["xdotool", "windowmove", board, "20", "30"])
        self.on_page_of("Probe Board")
        self.wait_for(lambda: ["host:window-moved", {"x": 20, "y": 30}] in self.received(), "the board's move")
        self.assertTrue(all(e[1] in ({"x": 0, "y": 0}, {"x": 20, "y": 30}, {"width": 640, "height": 480})
                            for e in self.received()), self.received())
        self.assertTrue(set(map(str, board_before)) <= set(map(str, self.received())))


class DragRegionTests(ProbeCase):
    page_args = ("--page=drag.html",)

    def test_press_on_the_marked_element_moves_the_window_and_one_on_its_button_does_not(self):
        window = harness.find_window(self.env, "Probe Board")
        self.js("window.__clicks = 0; document.getElementById('inside').addEventListener('click', () => __clicks++);")
        self.assertEqual(x_window.position(self.env, window), (0, 0))

        # On the button inside the bar: an ordinary click, no move.
        x_window.pointer(self.env, "mousemove", 50, 30)
        x_window.pointer(self.env, "mousedown", 1)
        for step in range(1, 11):
            x_window.pointer(self.env, "mousemove", 50 + step, 30 + step)
            self.assertEqual(self.js("return 1;"), 1)  # a round trip through the page between steps
        x_window.pointer(self.env, "mouseup", 1)
        self.assertEqual(x_window.position(self.env, window), (0, 0))

        # On the bar itself: the window follows the pointer until the button is released.
        x_window.pointer(self.env, "mousemove", 300, 30)
        x_window.pointer(self.env, "mousedown", 1)
        step = 0
        while x_window.position(self.env, window) == (0, 0):
            step += 1
            self.assertLess(step, 100, "the window never moved")
            x_window.pointer(self.env, "mousemove", 300 + step, 30 + step)
        x_window.pointer(self.env, "mousemove", 400, 130)
        self.wait_for(lambda: x_window.position(self.env, window)[0] >= 100 - step, "the drag to follow")
        x_window.pointer(self.env, "mouseup", 1)
        moved = x_window.position(self.env, window)
        self.assertTrue(100 - step <= moved[0] <= 100 and 100 - step <= moved[1] <= 100, moved)
        x_window.pointer(self.env, "mousemove", 500, 300)
        self.assertEqual(self.js("return 1;"), 1)
        self.assertEqual(x_window.position(self.env, window), moved)

        # The page still takes ordinary clicks after the drag.
        self.assertEqual(self.js("return __clicks;"), 1)
        x_window.pointer(self.env, "mousemove", moved[0] + 50, moved[1] + 30)
        x_window.pointer(self.env, "click", 1)
        self.wait_for(lambda: self.js("return __clicks;") == 2, "the click after the drag")


if __name__ == "__main__":
    unittest.main()
