#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "store/notes_write_record.h"

namespace quillet {

// list_notes' answer from a notes file the store did not write last, read once in pieces with no
// document built.
struct StreamedNotes {
  // Byte for byte what sorted_compact_json gives for load_notes' list.
  std::string answer;
  // When the file is exactly the text the store would write for that list, a record of it as if
  // it were the store's own last write.
  std::optional<NotesWriteRecord> record;
};

// Nothing when the file cannot be opened or read, is not UTF-8, or is not a JSON text the full read
// takes; the full read then gives the answer or its error text.
inline constexpr std::size_t kStreamPiece = 1 << 20;
std::optional<StreamedNotes> stream_notes_list(const std::filesystem::path& path, std::size_t piece = kStreamPiece);

}  // namespace quillet
