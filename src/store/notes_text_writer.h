#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/json.h"
#include "host/result.h"
#include "store/atomic_write.h"
#include "store/notes_write_record.h"
#include "store/text_checksum.h"

namespace quillet {

// Writes a NotesDocument through an AtomicFile in its exact text form, element by element, and
// keeps what the store needs to reuse that text later: each element's place and the checksum.
class NotesTextWriter {
 public:
  static host::Result<NotesTextWriter> create(const std::filesystem::path& path);

  // Starts the array; `empty` gives "[]".
  void begin(bool empty);
  // One element's text: its pretty form, or text already in that form.
  void element(const host::JsonValue& value);
  void element_text(std::optional<std::string> id, std::string_view text);
  // Closes the array and the document, syncs and renames; the record of what was written.
  host::Result<NotesWriteRecord> finish();

 private:
  explicit NotesTextWriter(AtomicFile file, std::filesystem::path path)
      : file_(std::move(file)), path_(std::move(path)) {}
  void put(std::string_view text);
  void flush();
  void separator();

  AtomicFile file_;
  std::filesystem::path path_;
  TextChecksum checksum_;
  std::string pending_;
  std::size_t written_ = 0;  // bytes put so far, pending ones included
  std::vector<NoteSpan> elements_;
  bool empty_ = true;
};

}  // namespace quillet
