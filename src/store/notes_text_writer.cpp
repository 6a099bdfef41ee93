/*
 * Streams a notes document to an AtomicFile while counting every byte and feeding a checksum. Each
 * element's begin and end offsets and the file's checksum then come out as a NotesWriteRecord once
 * the file is committed.
 */
#include "store/notes_text_writer.h"

#include "store/json_file_text.h"
#include "store/note_files.h"

namespace quillet {

namespace {

// Small pieces are gathered up to this size; larger ones go to the file as they are.
constexpr std::size_t kGather = 256 * 1024;

}  // namespace

host::Result<NotesTextWriter> NotesTextWriter::create(const std::filesystem::path& path) {
  auto file = AtomicFile::create(path);
  if (!file) return host::fail(file.error());
  return NotesTextWriter(std::move(file).value(), path);
}

void NotesTextWriter::put(std::string_view text) {
  checksum_.add(text);
  written_ += text.size();
  // A large text is written directly, after the pending bytes, so the file keeps the order of
  // puts.
  if (text.size() >= kGather) {
    flush();
    file_.write(text);
    return;
  }
  pending_.append(text);
  if (pending_.size() >= kGather) flush();
}

void NotesTextWriter::flush() {
  file_.write(pending_);
  pending_.clear();
}

void NotesTextWriter::begin(bool empty) {
  empty_ = empty;
  put(empty ? "{\n  \"notes\": []" : "{\n  \"notes\": [");
}

// elements_ also counts the elements written, so only the first element goes without a comma.
void NotesTextWriter::separator() { put(elements_.empty() ? "\n    " : ",\n    "); }

void NotesTextWriter::element(const host::JsonValue& value) {
  separator();
  // Taken after the separator, so a span holds only the element's own text.
  std::size_t begin = written_;
  std::string text;
  append_pretty_json(text, value, 2, [&](std::string_view piece) { put(piece); });
  put(text);
  std::optional<std::string_view> id = note_id(value);
  elements_.push_back({id ? std::optional<std::string>(*id) : std::nullopt, begin, written_});
}

void NotesTextWriter::element_text(std::optional<std::string> id, std::string_view text) {
  separator();
  std::size_t begin = written_;
  put(text);
  elements_.push_back({std::move(id), begin, written_});
}

host::Result<NotesWriteRecord> NotesTextWriter::finish() {
  // An empty list was already closed by begin, so here it gives {\n  "notes": [],\n  "version":
  // 1\n} in all.
  put(empty_ ? ",\n  \"version\": 1\n}" : "\n  ],\n  \"version\": 1\n}");
  // Pending bytes must reach the file before commit.
  flush();
  host::Result<void> committed = file_.commit();
  if (!committed) return host::fail(committed.error());
  NotesWriteRecord record{path_, file_.placed().value_or(FileStamp{}), checksum_.value(), std::move(elements_)};
  // Without a stamp nothing can later be known about the file: an unmatchable record.
  if (!file_.placed()) record.path.clear();
  return record;
}

}  // namespace quillet
