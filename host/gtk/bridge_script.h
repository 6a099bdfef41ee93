#pragma once

#include <string_view>

namespace host::gtk {

// The script message channel through which a page's bridge reports that it exists.
inline constexpr const char* BRIDGE_READY_MESSAGE = "quilletBridgeReady";

// The body of an async function that ends once the page's bridge has no call left unanswered.
inline constexpr const char* BRIDGE_SETTLED_BODY = "return await window.hostBridge.__settled();";

// Defines window.hostBridge; injected at document start into the top frame of every view.
std::string_view bridge_script();

}  // namespace host::gtk
