/*
 * Maps a window label to its GtkWindow for code outside the GTK backend. The result is null for an
 * invalid handle, a backend that is not GtkHost, or an unknown label.
 */
#include "gtk_host.h"
#include "host/gtk_toplevel.h"

namespace host {

namespace gtk {

GtkWindow* GtkHost::toplevel(std::string_view label) {
  HostWindow* window = find(label);
  return window != nullptr ? GTK_WINDOW(window->window) : nullptr;
}

}  // namespace gtk

GtkWindow* gtk_toplevel(const HostHandle& handle, std::string_view label) {
  if (!handle.valid()) return nullptr;
  // Any other backend yields null here.
  auto* host = dynamic_cast<gtk::GtkHost*>(handle.shared().backend.get());
  return host != nullptr ? host->toplevel(label) : nullptr;
}

}  // namespace host
