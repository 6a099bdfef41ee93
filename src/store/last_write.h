#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "store/json_file_read.h"
#include "store/notes_write_record.h"

namespace quillet {

// The notes file's text when it is exactly the store's last write of it (same file, size, times and
// checksum). Otherwise nothing, and the record is dropped: the file is no longer known.
std::optional<FileText> read_last_write(std::optional<NotesWriteRecord>& record, const std::filesystem::path& path);

// The compact answer of list_notes when the file is exactly the store's last write: its elements
// with the pretty form's line breaks and indentation left out. The file is read in pieces of
// `piece` bytes and never held whole. Otherwise nothing, and the record is dropped.
inline constexpr std::size_t kCompactPiece = 1 << 20;
std::optional<std::string> compact_last_write(std::optional<NotesWriteRecord>& record,
                                              const std::filesystem::path& path, std::size_t piece = kCompactPiece);
// The same for the first note with the id alone: its compact text, or "null" when there is none.
std::optional<std::string> compact_last_write_note(std::optional<NotesWriteRecord>& record,
                                                   const std::filesystem::path& path, std::string_view id,
                                                   std::size_t piece = kCompactPiece);

}  // namespace quillet
