#pragma once

#include <functional>

namespace host {

// Runs `task` on the default GLib main context: at once when this thread owns it (the GTK main
// loop's thread), else from the loop. Asynchronous GLib calls started there answer there.
void on_main_context(std::function<void()> task);

}  // namespace host
