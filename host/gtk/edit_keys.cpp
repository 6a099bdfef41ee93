#include "edit_keys.h"

#include <climits>
#include <memory>

#include "gobject_ptr.h"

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

bool is_latin_letter(guint keyval) { return keyval >= GDK_KEY_a && keyval <= GDK_KEY_z; }

// The key's letter as the edit keys know it. A layout without Latin letters (Russian gives Z as
// Cyrillic_ya) takes the letter of the same physical key in the first group that has one, as GTK's
// own accelerators match the key in every group.
guint edit_keyval(const GdkEventKey* event) {
  guint keyval = gdk_keyval_to_lower(event->keyval);
  if (is_latin_letter(keyval)) return keyval;
  GdkKeymap* keymap = gdk_keymap_get_for_display(gdk_window_get_display(event->window));
  GdkKeymapKey* raw_keys = nullptr;
  guint* raw_keyvals = nullptr;
  gint count = 0;
  if (!gdk_keymap_get_entries_for_keycode(keymap, event->hardware_keycode, &raw_keys, &raw_keyvals, &count))
    return keyval;
  std::unique_ptr<GdkKeymapKey, GFreeDeleter> keys(raw_keys);
  std::unique_ptr<guint, GFreeDeleter> keyvals(raw_keyvals);
  guint letter = keyval;
  gint letter_group = INT_MAX;
  for (gint i = 0; i < count; ++i) {
    guint entry = gdk_keyval_to_lower(keyvals.get()[i]);
    if (keys.get()[i].level != 0 || keys.get()[i].group >= letter_group || !is_latin_letter(entry)) continue;
    letter = entry;
    letter_group = keys.get()[i].group;
  }
  return letter;
}

// Connected after the view's own handler, which passes a key to the page and sees it again here
// only when nothing there handled it.
gboolean on_unhandled_key(GtkWidget* view, GdkEventKey* event, gpointer) {
  guint keyval = edit_keyval(event);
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
