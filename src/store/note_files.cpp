/*
 * Finds the store's two files under the host's application data directory and reads and writes
 * them. Notes go out through NotesTextWriter, whose result becomes Store's record of the last
 * write; the layout goes out as pretty text through an atomic file. Reads parse the whole file.
 */
#include "store/note_files.h"

#include <sys/stat.h>

#include <string>
#include <system_error>

#include "store/atomic_write.h"
#include "store/json_file_text.h"
#include "store/notes_text_writer.h"
#include "store/number_text.h"
#include "store/store.h"

namespace quillet {

namespace {

host::Result<std::filesystem::path> data_file(const host::HostHandle& handle, const char* name) {
  const std::filesystem::path& dir = handle.app_data_dir();
  // An empty directory path fails before any directory is created.
  if (dir.empty()) return host::fail("unknown application data directory");
  std::error_code error;
  // Permissions 0777 before the umask.
  std::filesystem::create_directories(dir, error);
  if (error) return host::fail(error.message());
  return dir / name;
}

// The whole file read and parsed.
host::Result<ParsedJson> read_json_file(const std::filesystem::path& path) {
  auto text = read_utf8_file(path);
  if (!text) return host::fail(text.error());
  return parse_json_text(text.value().view());
}

// The last member with that name, or none.
template <class Value>
Value* last_member(Value& object, std::string_view name) {
  Value* found = nullptr;
  for (auto& member : object.GetObject())
    if (std::string_view(member.name.GetString(), member.name.GetStringLength()) == name) found = &member.value;
  return found;
}

// Replaces the file with the pretty form of `value`, written in pieces as the text grows.
host::Result<void> write_pretty(const host::Result<std::filesystem::path>& path, const host::JsonValue& value) {
  if (!path) return host::fail(path.error());
  // A failure to create the file fails before any text is built.
  auto file = AtomicFile::create(path.value());
  if (!file) return host::fail(file.error());
  std::string text;
  // The drain writes each piece as the text grows; whatever is left in `text` after the last drain
  // is written next.
  append_pretty_json(text, value, 0, [&](std::string_view piece) { file.value().write(piece); });
  file.value().write(text);
  return file.value().commit();
}

}  // namespace

host::Result<std::filesystem::path> notes_path(const host::HostHandle& handle) {
  return data_file(handle, "notes.json");
}

host::Result<std::filesystem::path> layout_path(const host::HostHandle& handle) {
  return data_file(handle, "layout.json");
}

std::optional<std::string_view> note_id(const host::JsonValue& element) {
  // A non-object, a missing id or an id that is not text all give none.
  if (!element.IsObject()) return std::nullopt;
  const host::JsonValue* id = last_member(element, "id");
  if (id == nullptr || !is_text(*id)) return std::nullopt;
  return std::string_view(id->GetString(), id->GetStringLength());
}

host::Result<ParsedJson> load_notes(const host::HostHandle& handle) {
  auto path = notes_path(handle);
  if (!path) return host::fail(path.error());
  struct stat info;
  // Any stat failure, not only a missing file, gives the empty list without reading.
  if (::stat(path.value().c_str(), &info) != 0) {
    ParsedJson empty;
    empty.document().SetArray();
    return empty;
  }

  auto parsed = read_json_file(path.value());
  if (!parsed) return host::fail(parsed.error());
  keep_notes_list(parsed.value());
  return std::move(parsed).value();
}

host::Result<void> write_notes(const host::HostHandle& handle, const host::JsonValue& list) {
  auto path = notes_path(handle);
  if (!path) return host::fail(path.error());
  std::optional<NotesWriteRecord>& record = handle.get_state<Store>().last_notes_write;
  // The record is dropped before writing, so a failed or partial write never leaves one describing
  // the old file.
  record.reset();
  auto writer = NotesTextWriter::create(path.value());
  if (!writer) return host::fail(writer.error());
  writer.value().begin(list.Empty());
  for (const host::JsonValue& element : list.GetArray()) writer.value().element(element);
  auto written = writer.value().finish();
  if (!written) return host::fail(written.error());
  // Only a finished write is remembered, as the record the writer returned.
  record = std::move(written).value();
  return {};
}

ParsedJson read_layout(const host::HostHandle& handle) {
  auto path = layout_path(handle);
  if (path) {
    auto parsed = read_json_file(path.value());
    // An unreadable file, a parse failure or a root that is not an object all give the empty
    // object.
    if (parsed && parsed.value().document().IsObject()) return std::move(parsed).value();
  }
  ParsedJson empty;
  empty.document().SetObject();
  return empty;
}

host::Result<void> write_layout(const host::HostHandle& handle, const host::JsonValue& map) {
  return write_pretty(layout_path(handle), map);
}

void emit_notes_changed(const host::HostHandle& handle, std::string_view source) {
  (void)handle.emit_to_all("notes-changed", host::json_string(source));
}

}  // namespace quillet
