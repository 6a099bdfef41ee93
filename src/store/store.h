#pragma once

#include <mutex>
#include <optional>

#include "store/notes_write_record.h"
#include "store/save_queue.h"

namespace quillet {

// The note store's state. `lock` is held for each whole read-modify-write of its files and guards
// `last_notes_write`; the saves waiting for a write have their own queue.
struct Store {
  std::mutex lock;
  // The notes file as the store last wrote it, if the last write of it was the store's own.
  std::optional<NotesWriteRecord> last_notes_write;
  SaveQueue saves;
};

}  // namespace quillet
