/*
 * Trims WebKit's right-click menu down to its edit actions in editable text, and suppresses the
 * menu everywhere else.
 */
#include "page_menu.h"

#include <vector>

namespace host::gtk {

namespace {

bool is_edit_action(WebKitContextMenuAction action) {
  switch (action) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT:
    case WEBKIT_CONTEXT_MENU_ACTION_COPY:
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE:
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL:
      return true;
    default:
      return false;
  }
}

std::vector<WebKitContextMenuItem*> items_of(WebKitContextMenu* menu) {
  std::vector<WebKitContextMenuItem*> items;
  // The pointers are collected first so callers can remove items while walking the copy.
  for (GList* link = webkit_context_menu_get_items(menu); link != nullptr; link = link->next)
    items.push_back(WEBKIT_CONTEXT_MENU_ITEM(link->data));
  return items;
}

// Separators stay only between two kept groups.
void tidy_separators(WebKitContextMenu* menu) {
  std::vector<WebKitContextMenuItem*> items = items_of(menu);
  bool after_item = false;
  for (size_t i = 0; i < items.size(); ++i) {
    if (!webkit_context_menu_item_is_separator(items[i])) {
      after_item = true;
      continue;
    }
    bool item_follows = i + 1 < items.size() && !webkit_context_menu_item_is_separator(items[i + 1]);
    // Example: [sep, Cut, sep, sep, Copy, sep]. The first separator goes (nothing before it), the
    // next goes (a separator follows), the third stays, and the last goes (nothing after it). This
    // leaves Cut, sep, Copy.
    if (!after_item || !item_follows)
      webkit_context_menu_remove(menu, items[i]);
    else
      after_item = false;
  }
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit) {
  // TRUE shows no menu.
  if (!webkit_hit_test_result_context_is_editable(hit)) return TRUE;
  for (WebKitContextMenuItem* item : items_of(menu)) {
    if (webkit_context_menu_item_is_separator(item)) continue;
    // Submenus (fonts, input methods, Unicode control characters) carry no stock edit action.
    if (!is_edit_action(webkit_context_menu_item_get_stock_action(item))) webkit_context_menu_remove(menu, item);
  }
  tidy_separators(menu);
  // If nothing is left, the empty menu is suppressed too.
  return webkit_context_menu_get_n_items(menu) == 0 ? TRUE : FALSE;
}

}  // namespace

void add_page_menu(WebKitWebView* view) {
  g_signal_connect(view, "context-menu", G_CALLBACK(on_context_menu), nullptr);
}

}  // namespace host::gtk
