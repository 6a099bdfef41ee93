#pragma once

#include <string_view>

namespace host::gtk {

// Replaces window.open in every frame: the address goes to the opener over the ipc scheme, which
// answers only frames of the app's origin, and no view opens. Injected at document start.
std::string_view window_open_script();

}  // namespace host::gtk
