#pragma once

#include <webkit2/webkit2.h>

namespace host::gtk {

// The default Edit menu as keys of the view's window: Ctrl+Z undo, Ctrl+Shift+Z and Ctrl+Y redo,
// Ctrl+X, Ctrl+C, Ctrl+V and Ctrl+A. The page sees each key first; the key edits only when the page
// and the web view's own bindings leave it unhandled.
void add_edit_keys(WebKitWebView* view);

}  // namespace host::gtk
