#pragma once

#include <gdk/gdk.h>

#include <memory>

namespace host::gtk {

struct GdkEventFree {
  void operator()(GdkEvent* event) const { gdk_event_free(event); }
};

// Owns a copied event.
using GdkEventPtr = std::unique_ptr<GdkEvent, GdkEventFree>;

}  // namespace host::gtk
