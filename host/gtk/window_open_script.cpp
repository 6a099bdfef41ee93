#include "window_open_script.h"

#include <string>

#include "host/app_context.h"
#include "host/json.h"

namespace host::gtk {

namespace {

// A new-window request that reaches the host names no frame, so a frame's origin is known only from
// its own ipc call; the ask of a frame of another origin is refused there.
constexpr std::string_view BEFORE_COMMAND = R"JS((() => {
  const fetchFn = window.fetch.bind(window);
  const command = )JS";

constexpr std::string_view AFTER_COMMAND = R"JS(;
  function open(url) {
    if (url === undefined || url === "") return null;
    let address;
    try {
      address = new URL(String(url), document.baseURI).href;
    } catch (_) {
      return null;
    }
    fetchFn("ipc://localhost/" + encodeURIComponent(command), {
      method: "POST",
      headers: { "Content-Type": "application/json" },
      body: JSON.stringify({ url: address }),
    }).catch(() => {});
    return null;
  }
  Object.defineProperty(window, "open", { value: open, writable: true, enumerable: true, configurable: true });
})();
)JS";

}  // namespace

std::string_view window_open_script() {
  static const std::string script =
      std::string(BEFORE_COMMAND) + json_string(OPEN_URL_COMMAND) + std::string(AFTER_COMMAND);
  return script;
}

}  // namespace host::gtk
