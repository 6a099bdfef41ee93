#pragma once

#include <string_view>

namespace host::gtk {

// The script message channel through which a page's bridge reports that it exists.
inline constexpr const char* BRIDGE_READY_MESSAGE = "quilletBridgeReady";
// The one through which a page says that it takes keys now (key_hold.h).
inline constexpr const char* BRIDGE_TAKES_KEYS_MESSAGE = "quilletTakesKeys";

// The body of an async function that ends once the page's bridge has no call left unanswered.
inline constexpr const char* BRIDGE_SETTLED_BODY = "return await window.hostBridge.__settled();";

// The body of a function that reads how much the page has handled so far (-1 without the bridge).
inline constexpr const char* BRIDGE_PROGRESS_BODY = "return window.hostBridge ? window.hostBridge.__progress() : -1;";

// Defines window.hostBridge; injected at document start into the top frame of every view.
std::string_view bridge_script();

}  // namespace host::gtk
