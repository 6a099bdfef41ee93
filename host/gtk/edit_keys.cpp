#include "edit_keys.h"

namespace host::gtk {

namespace {

struct EditKey {
  guint keyval;  // lower case
  GdkModifierType modifiers;
  const char* command;
};

constexpr auto kCtrl = GDK_CONTROL_MASK;
constexpr auto kCtrlShift = static_cast<GdkModifierType>(GDK_CONTROL_MASK | GDK_SHIFT_MASK);

constexpr EditKey kEditKeys[] = {
    {GDK_KEY_z, kCtrl, WEBKIT_EDITING_COMMAND_UNDO},       {GDK_KEY_z, kCtrlShift, WEBKIT_EDITING_COMMAND_REDO},
    {GDK_KEY_y, kCtrl, WEBKIT_EDITING_COMMAND_REDO},       {GDK_KEY_x, kCtrl, WEBKIT_EDITING_COMMAND_CUT},
    {GDK_KEY_c, kCtrl, WEBKIT_EDITING_COMMAND_COPY},       {GDK_KEY_v, kCtrl, WEBKIT_EDITING_COMMAND_PASTE},
    {GDK_KEY_a, kCtrl, WEBKIT_EDITING_COMMAND_SELECT_ALL},
};

// Connected after the view's own handler, which passes a key to the page and sees it again here
// only when nothing there handled it.
gboolean on_unhandled_key(GtkWidget* view, GdkEventKey* event, gpointer) {
  guint keyval = gdk_keyval_to_lower(event->keyval);
  auto modifiers = static_cast<GdkModifierType>(event->state & gtk_accelerator_get_default_mod_mask());
  for (const EditKey& key : kEditKeys) {
    if (key.keyval != keyval || key.modifiers != modifiers) continue;
    webkit_web_view_execute_editing_command(WEBKIT_WEB_VIEW(view), key.command);
    return TRUE;
  }
  return FALSE;
}

}  // namespace

void add_edit_keys(WebKitWebView* view) {
  g_signal_connect_after(view, "key-press-event", G_CALLBACK(on_unhandled_key), nullptr);
}

}  // namespace host::gtk
