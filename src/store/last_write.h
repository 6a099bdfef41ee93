#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "store/json_file_read.h"
#include "store/notes_write_record.h"

namespace quillet {

// The notes file's text when it is exactly the store's last write of it (same file, size, time and
// checksum). Otherwise nothing, and the record is dropped: the file is no longer known.
std::optional<FileText> read_last_write(std::optional<NotesWriteRecord>& record, const std::filesystem::path& path);

// The compact answer of list_notes from the text of the store's own write: its elements with the
// pretty form's line breaks and indentation left out. Only for text in the store's exact form.
std::string compact_notes(std::string_view text, const NotesWriteRecord& record);

}  // namespace quillet
