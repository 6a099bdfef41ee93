#pragma once

#include <string_view>

namespace host::gtk {

// The script message channel through which a page's bridge reports that it exists.
inline constexpr const char* BRIDGE_READY_MESSAGE = "quilletBridgeReady";

// The body of an async function that ends once a page that agreed to close has finished its saves.
inline constexpr const char* BRIDGE_FINISH_CLOSING_BODY = "return await window.hostBridge.__finishClosing();";

// Defines window.hostBridge; injected at document start into the top frame of every view.
std::string_view bridge_script();

}  // namespace host::gtk
