/*
 * Shows a note in an undecorated window labelled "note-" plus its id. An open window with that
 * label is only restored and focused. Otherwise a new window loads the app page with the note id
 * in its query. Given saved geometry, the window is built hidden, then sized, placed and shown.
 */
#include "note_windows/note_window.h"

#include <initializer_list>

namespace quillet {

namespace {

// Window operations whose failure changes nothing for the caller: each is still sent.
void apply_all(const host::Window& window, std::initializer_list<host::WindowOp> ops) {
  for (const host::WindowOp& op : ops) (void)window.apply(op);
}

}  // namespace

std::string note_window_label(const std::string& id) { return "note-" + id; }

host::WindowOptions note_window_options(bool always_on_top, bool collapsed, bool placed) {
  host::WindowOptions options;
  options.title = NOTE_WINDOW_TITLE;
  options.width = 320;
  // The minimum height equals the collapsed height, so a window can shrink to the collapsed size.
  options.height = collapsed ? COLLAPSED_NOTE_HEIGHT : 340;
  options.min_width = 220;
  options.min_height = COLLAPSED_NOTE_HEIGHT;
  options.decorations = false;
  options.always_on_top = always_on_top;
  options.visible = !placed;
  return options;
}

host::Result<void> open_note_window(const host::HostHandle& handle, const std::string& id,
                                    std::optional<bool> always_on_top, std::optional<Geo> geo,
                                    std::optional<bool> collapsed) {
  std::string label = note_window_label(id);
  // For an open window the call's on-top, geometry and collapsed arguments are ignored.
  if (std::optional<host::Window> open = handle.get_window(label)) {
    apply_all(*open, {host::WindowOp::unminimize(), host::WindowOp::show(), host::WindowOp::set_focus()});
    return {};
  }
  host::Result<host::Window> built = handle.build_window(
      label, "index.html?note=" + id,
      note_window_options(always_on_top.value_or(false), collapsed.value_or(false), geo.has_value()));
  if (!built) return host::fail(built.error());
  if (geo) {
    apply_all(built.value(), {host::WindowOp::set_size(geo->w, geo->h), host::WindowOp::set_position(geo->x, geo->y),
                              host::WindowOp::show()});
  }
  return {};
}

}  // namespace quillet
