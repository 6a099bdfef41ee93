#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "host/json.h"
#include "host/result.h"
#include "store/notes_write_record.h"

namespace quillet {

// Applies saves, in order, to the notes file the store wrote last without parsing it: every
// untouched element keeps its text, a saved note replaces the first element with its id or comes
// last. Gives nothing when the file on disk is not known to be exactly that write (another size,
// time, file or checksum); the caller then reads and parses it. On success `record` describes the
// new file; on any other outcome it is cleared.
std::optional<host::Result<void>> splice_saves(std::optional<NotesWriteRecord>& record,
                                               const std::filesystem::path& path,
                                               const std::vector<const host::JsonValue*>& notes);
// The same for a deletion: every element with this id goes, every other keeps its text.
std::optional<host::Result<void>> splice_delete(std::optional<NotesWriteRecord>& record,
                                                const std::filesystem::path& path, std::string_view id);

}  // namespace quillet
