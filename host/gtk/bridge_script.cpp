/*
 * Hands out the page-side bridge script, kept as one raw string literal. The script installs a
 * frozen, non-configurable window.hostBridge. invoke posts each command to the ipc scheme and
 * unwraps the reply. listen registers with the host's event plugin and then delivers the events
 * that were dispatched before any listener existed. The hidden __settled and __progress hooks let
 * a closing window wait for pending calls and tell a working page from a stalled one. Exceptions
 * thrown by a handler are logged by deliver, so one failing listener does not stop the others.
 */
#include "bridge_script.h"

namespace host::gtk {

namespace {

// The early return on an existing hostBridge makes a second injection into the same window do
// nothing. Arguments that are an ArrayBuffer or a view go as raw bytes; anything else goes as
// JSON, with undefined sent as {}. An ok octet-stream reply comes back as an ArrayBuffer, an empty
// body as null, and other text as parsed JSON. A failed reply is thrown as its text, or as the
// string that text holds when it parses to one. Transport and parse failures are thrown prefixed
// with "IPC failed: ". Each event name queues at most 256 early payloads, dropping the oldest.
constexpr std::string_view SCRIPT = R"JS((() => {
  if (Object.prototype.hasOwnProperty.call(window, "hostBridge")) return;
  const QUEUE_LIMIT = 256;
  const fetchFn = window.fetch.bind(window);
  const listeners = new Map();
  const waiting = new Map();
  let nextHandler = 1;

  const failText = (error) => "IPC failed: " + (error && error.message ? error.message : String(error));

  // Calls not yet answered. A closing window waits until there are none, so a save begun on
  // "beforeunload" finishes; a call chained onto an answer starts before the next task and counts.
  let unanswered = 0;
  let settledWaiters = [];
  function checkSettled() {
    if (unanswered !== 0 || settledWaiters.length === 0) return;
    const waiters = settledWaiters;
    settledWaiters = [];
    for (const resolve of waiters) resolve();
  }
  function settled() {
    return new Promise((resolve) => {
      settledWaiters.push(resolve);
      setTimeout(checkSettled, 0);
    });
  }

  // Counts what the page has handled: input events, calls made and answered. A closing window reads
  // it to tell a page that works through its input from one that has stalled.
  let progress = 0;
  const step = () => {
    progress++;
  };
  for (const type of ["keydown", "keyup", "beforeinput", "input", "paste", "cut", "drop", "compositionend"])
    window.addEventListener(type, step, { capture: true, passive: true });

  async function invoke(cmd, args, options) {
    unanswered++;
    progress++;
    try {
      return await send(cmd, args, options);
    } finally {
      unanswered--;
      progress++;
      setTimeout(checkSettled, 0);
    }
  }

  async function send(cmd, args, options) {
    const headers = new Headers(options && options.headers ? options.headers : {});
    let body;
    if (args instanceof ArrayBuffer) {
      body = new Uint8Array(args);
      headers.set("Content-Type", "application/octet-stream");
    } else if (ArrayBuffer.isView(args)) {
      // Never a Blob: WebKit's custom-scheme handler cannot take one.
      body = new Uint8Array(args.buffer, args.byteOffset, args.byteLength);
      headers.set("Content-Type", "application/octet-stream");
    } else {
      body = JSON.stringify(args === undefined ? {} : args);
      headers.set("Content-Type", "application/json");
    }
    let response;
    let text;
    try {
      response = await fetchFn("ipc://localhost/" + encodeURIComponent(String(cmd)), { method: "POST", headers, body });
      const type = (response.headers.get("Content-Type") || "").toLowerCase();
      if (response.ok && type.startsWith("application/octet-stream")) return await response.arrayBuffer();
      text = await response.text();
    } catch (error) {
      throw failText(error);
    }
    if (!response.ok) {
      let message = text;
      try {
        const parsed = JSON.parse(text);
        if (typeof parsed === "string") message = parsed;
      } catch (_) {}
      throw message;
    }
    if (text === "") return null;
    try {
      return JSON.parse(text);
    } catch (error) {
      throw failText(error);
    }
  }

  function deliver(handler, event, id, payload) {
    try {
      handler({ event, id, payload });
    } catch (error) {
      console.error(error);
    }
  }

  function listen(event, handler) {
    const local = nextHandler++;
    return invoke("plugin:event|listen", { event, handler: local }).then((id) => {
      let handlers = listeners.get(event);
      if (!handlers) {
        handlers = new Map();
        listeners.set(event, handlers);
      }
      handlers.set(id, handler);
      const queued = waiting.get(event);
      if (queued) {
        waiting.delete(event);
        for (const payload of queued) deliver(handler, event, id, payload);
      }
      return id;
    });
  }

  function unlisten(event, id) {
    const handlers = listeners.get(event);
    if (handlers) handlers.delete(id);
    return invoke("plugin:event|unlisten", { event, eventId: id }).then(() => undefined);
  }

  function dispatch(event, payload) {
    const handlers = listeners.get(event);
    if (!handlers || handlers.size === 0) {
      // Kept until the first listener of that name, so early events are not lost.
      let queued = waiting.get(event);
      if (!queued) {
        queued = [];
        waiting.set(event, queued);
      }
      queued.push(payload);
      if (queued.length > QUEUE_LIMIT) queued.shift();
      return;
    }
    for (const [id, handler] of Array.from(handlers)) deliver(handler, event, id, payload);
  }

  // A left press on an element marked data-drag-region itself (not on a child such as a button) moves
  // the window; a double click on it maximises or restores the window.
  const onDragRegion = (event) => event.target instanceof Element && event.target.hasAttribute("data-drag-region");
  document.addEventListener("mousedown", (event) => {
    if (event.button === 0 && onDragRegion(event)) invoke("plugin:window|start_dragging").catch(() => {});
  }, true);
  document.addEventListener("dblclick", (event) => {
    if (onDragRegion(event)) invoke("plugin:window|internal_toggle_maximize").catch(() => {});
  }, true);

  // The page takes keys now: the host hands it those it held for its window.
  function takesKeys() {
    try {
      window.webkit.messageHandlers.quilletTakesKeys.postMessage(null);
    } catch (_) {}
  }

  Object.defineProperty(window, "hostBridge", {
    value: Object.freeze({ invoke, listen, unlisten, takesKeys, __dispatch: dispatch, __settled: settled,
                           __progress: () => progress }),
    enumerable: false,
    writable: false,
    configurable: false,
  });
  try {
    window.webkit.messageHandlers.quilletBridgeReady.postMessage(null);
  } catch (_) {}
})();
)JS";

}  // namespace

// The view points at a static literal, so it stays valid for the whole run of the program.
std::string_view bridge_script() { return SCRIPT; }

}  // namespace host::gtk
