#pragma once

#include <webkit2/webkit2.h>

namespace host::gtk {

// The menu of a right-click: in editable text only the edit items WebKit offers there (cut, copy,
// paste, select all, each as WebKit enables it), and no menu elsewhere: a browser's Back, Forward,
// Stop and Reload would throw away the page under the user's typing.
void add_page_menu(WebKitWebView* view);

}  // namespace host::gtk
