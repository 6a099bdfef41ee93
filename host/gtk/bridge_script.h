#pragma once

#include <string_view>

namespace host::gtk {

// The script message channel through which a page's bridge reports that it exists.
inline constexpr const char* BRIDGE_READY_MESSAGE = "quilletBridgeReady";

// Defines window.hostBridge; injected at document start into the top frame of every view.
std::string_view bridge_script();

}  // namespace host::gtk
