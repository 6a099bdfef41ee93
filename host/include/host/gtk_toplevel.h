#pragma once

#include <gtk/gtk.h>

#include <string_view>

#include "host/host_handle.h"

namespace host {

// The GTK window of the application window `label`: null when there is none or the application
// runs on another backend. Main thread only; for plugins of the GTK host (dialog parents).
GtkWindow* gtk_toplevel(const HostHandle& handle, std::string_view label);

}  // namespace host
