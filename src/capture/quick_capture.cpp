#include "capture/quick_capture.h"

#include <optional>

#include "capture/quick_capture_note.h"
#include "note_windows/note_window.h"
#include "store/note_store.h"

namespace quillet {

void quick_capture(const host::HostHandle& handle, const host::Shortcut& shortcut, host::ShortcutEvent event) {
  if (event.state != host::ShortcutState::Pressed) return;
  if (shortcut != QUICK_CAPTURE_SHORTCUT) return;
  std::string id = capture_note_id(read_wall_clock());
  std::uint64_t millis = epoch_millis(read_wall_clock());
  host::JsonDocument note = capture_note(id, millis);
  // Neither outcome is reported: a failed save still opens the window, whose page then shows the
  // missing note; a failed build leaves the note for the board.
  (void)save_note(handle, note, std::nullopt);
  (void)open_note_window(handle, id, std::nullopt, std::nullopt, std::nullopt);
  // The keys typed after the press are for the new note, though its page takes seconds to be ready.
  handle.hold_keys_for(note_window_label(id), event.time);
}

}  // namespace quillet
