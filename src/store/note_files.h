#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "host/host_handle.h"
#include "host/json.h"
#include "host/result.h"
#include "store/json_file_read.h"

namespace quillet {

// The note store's two files in the application data folder, which is created (with its parents)
// each time a path is asked for. No lock is taken here: callers hold `Store`.

host::Result<std::filesystem::path> notes_path(const host::HostHandle& handle);
host::Result<std::filesystem::path> layout_path(const host::HostHandle& handle);

// The stored list, as a document whose root is the array of every stored element, in order. A
// missing file or a document of another shape is the empty list.
host::Result<ParsedJson> load_notes(const host::HostHandle& handle);
// Replaces "notes.json" with {"notes": list, "version": 1} and remembers that write in `Store`.
host::Result<void> write_notes(const host::HostHandle& handle, const host::JsonValue& list);

// The layout map, a document whose root is an object; empty on any failure.
ParsedJson read_layout(const host::HostHandle& handle);
host::Result<void> write_layout(const host::HostHandle& handle, const host::JsonValue& map);

// Sends "notes-changed" with the source as a JSON string to every window; a failure is ignored.
void emit_notes_changed(const host::HostHandle& handle, std::string_view source);

// The element's id when it is an object whose `id` is a string (the last `id` when repeated, as
// JSON readers and the file writer take it).
std::optional<std::string_view> note_id(const host::JsonValue& element);

}  // namespace quillet
