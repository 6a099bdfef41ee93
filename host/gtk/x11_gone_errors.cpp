#include "x11_gone_errors.h"

#include <gdk/gdkx.h>

#include <array>
// The display's own fields and its wire-to-error hooks, which see an error before any handler does.
#include <X11/Xlibint.h>
#include <X11/extensions/render.h>
// Xlibint.h's own, which would break any standard header after it.
#undef min
#undef max

namespace host::gtk {

namespace {

using WireToError = Bool (*)(Display*, XErrorEvent*, xError*);

struct Hook {
  int code = 0;
  WireToError previous = nullptr;
};

// The errors that name a resource that does not exist: a window, a drawable, and what is made on a
// window (a pixmap or graphics context made on one that has gone never comes to be; the X server
// frees a window's pictures with it). The picture's code is the render extension's.
struct Hooks {
  Display* display = nullptr;
  std::array<Hook, 5> list{};
  std::size_t count = 0;
};

Hooks& hooks() {
  static Hooks installed;
  return installed;
}

// Another client may destroy a window of ours (xdotool windowclose) while GDK still has requests to
// make on it: until it reads the DestroyNotify it answers each key by setting the user time on the
// window's focus window, and draws into it, with pixmaps made on it that it frees later. Their errors come back
// whenever Xlib next reads, after GDK has let go of the window or inside a trap of its own, where only GDK's handler is
// installed. Resources of ours stop existing while in use only by such a destroy, so an error that names one says
// nothing but that; the window's close goes on from the DestroyNotify.
Bool on_error(Display* display, XErrorEvent* error, xError* wire) {
  // Every id this connection makes lies in the range the server gave it.
  if ((error->resourceid & ~display->resource_mask) == display->resource_base) return False;
  const Hooks& installed = hooks();
  for (std::size_t i = 0; i < installed.count; ++i)
    if (installed.list[i].code == error->error_code && installed.list[i].previous != nullptr)
      return installed.list[i].previous(display, error, wire);
  return True;
}

}  // namespace

void drop_gone_resource_errors(GdkDisplay* display, bool on) {
  Hooks& installed = hooks();
  if (!on) {
    for (std::size_t i = 0; i < installed.count; ++i)
      XESetWireToError(installed.display, installed.list[i].code, installed.list[i].previous);
    installed = Hooks{};
    return;
  }
  if (installed.display != nullptr || display == nullptr || !GDK_IS_X11_DISPLAY(display)) return;
  installed.display = gdk_x11_display_get_xdisplay(display);
  std::array<int, 5> codes{BadWindow, BadDrawable, BadPixmap, BadGC, 0};
  std::size_t count = 4;
  int opcode = 0, first_event = 0, first_error = 0;
  if (XQueryExtension(installed.display, "RENDER", &opcode, &first_event, &first_error))
    codes[count++] = first_error + BadPicture;
  for (std::size_t i = 0; i < count; ++i)
    installed.list[installed.count++] = Hook{codes[i], XESetWireToError(installed.display, codes[i], on_error)};
}

}  // namespace host::gtk
