#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/host_handle.h"
#include "host/json.h"
#include "host/result.h"
#include "store/json_file_read.h"

namespace quillet {

// The bodies of the note store's commands. Each holds `Store` for its whole read-modify-write and
// releases it before it emits "notes-changed" or destroys a window. Reading and deleting notes
// first wait for the saves that arrived before them.

// Every stored element, in order: a document whose root is an array.
host::Result<ParsedJson> list_notes(const host::HostHandle& handle);
// The same as the command's compact answer. When the file is the store's own last write, its text
// is reused as it stands, without parsing it.
host::Result<std::string> list_notes_text(const host::HostHandle& handle);
// get_note's compact answer: the first stored note with the id, or "null". From a file that is the
// store's own last write, only that note's text is taken.
host::Result<std::string> get_note_text(const host::HostHandle& handle, std::string_view id);
// Replaces the first stored note with the same id in place, or appends; then emits
// "notes-changed" with the source ("" when none). Saves that arrive while a write is in progress
// go into the next write together; each answers only once that write is durable.
// Waits for its answer; quick capture calls it with no source.
host::Result<void> save_note(const host::HostHandle& handle, const host::JsonValue& note,
                             std::optional<std::string> source);
// The same, answered through `done` from the writing thread; the caller does not wait. Saves keep
// their order of arrival.
void queue_save(const host::HostHandle& handle, const host::JsonValue& note, std::optional<std::string> source,
                std::function<void(const host::Result<void>&)> done);
// Returns once every save queued before the call is written or has failed: the program ends only
// after this, since a page's last save may still be on the writing thread.
void finish_saves(const host::HostHandle& handle);
// Removes every note with the id and its layout entry, closes its window, emits "notes-changed".
host::Result<void> delete_note(const host::HostHandle& handle, const std::string& id);
// The layout map: a document whose root is an object.
ParsedJson get_layout(const host::HostHandle& handle);
// Stores the entry unchanged under the id, replacing any earlier one.
host::Result<void> set_layout_entry(const host::HostHandle& handle, const std::string& id,
                                    const host::JsonValue& entry);

}  // namespace quillet
