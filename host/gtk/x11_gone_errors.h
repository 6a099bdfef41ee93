#pragma once

#include <gdk/gdk.h>

namespace host::gtk {

// While on, an X error saying that a window, drawable, pixmap, graphics context or picture this
// program made no longer exists ends nothing: it is dropped before GDK's handler, which would end
// the program, or any other sees it. Everything else goes on to the handlers as before.
void drop_gone_resource_errors(GdkDisplay* display, bool on);

}  // namespace host::gtk
