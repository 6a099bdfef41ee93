/*
 * Rewrites the notes file from the store's last write without parsing it. Each kept element is
 * copied as a byte span of the old text, and each saved note is serialized anew. write_pieces then
 * streams the new list through NotesTextWriter, which yields the new record.
 */
#include "store/notes_splice.h"

#include <string>
#include <string_view>

#include "store/json_file_text.h"
#include "store/last_write.h"
#include "store/note_files.h"
#include "store/notes_text_writer.h"

namespace quillet {

namespace {

// One element of the new list: a span of the old text, or a saved note's new text.
struct Piece {
  // When set, the element is this span of the old file and the other two fields stay empty; when
  // null, `id` and `text` are the saved note's.
  const NoteSpan* old = nullptr;
  std::string id;
  std::string text;
};

// Writes the new list and leaves `record` describing it; `old` is the text the spans lie in.
host::Result<void> write_pieces(std::optional<NotesWriteRecord>& record, const std::filesystem::path& path,
                                std::string_view old, const std::vector<Piece>& pieces) {
  auto writer = NotesTextWriter::create(path);
  if (!writer) return host::fail(writer.error());
  // An empty list makes begin write an already closed array.
  writer.value().begin(pieces.empty());
  for (const Piece& piece : pieces) {
    if (piece.old != nullptr) {
      writer.value().element_text(piece.old->id, old.substr(piece.old->begin, piece.old->end - piece.old->begin));
    } else {
      writer.value().element_text(piece.id, piece.text);
    }
  }
  auto written = writer.value().finish();
  if (!written) return host::fail(written.error());
  record = std::move(written).value();
  return {};
}

}  // namespace

std::optional<host::Result<void>> splice_saves(std::optional<NotesWriteRecord>& record,
                                               const std::filesystem::path& path,
                                               const std::vector<const host::JsonValue*>& notes) {
  std::optional<FileText> read = read_last_write(record, path);
  if (!read) return std::nullopt;
  // The record is cleared before writing, so a failed write leaves none; `last` keeps the spans
  // alive, because pieces point into them.
  std::optional<NotesWriteRecord> last = std::move(record);
  record.reset();

  std::vector<Piece> pieces;
  pieces.reserve(last->elements.size() + notes.size());
  for (const NoteSpan& span : last->elements) pieces.push_back({&span, {}, {}});
  for (const host::JsonValue* note : notes) {
    std::string id(*note_id(*note));
    std::string text;
    append_pretty_json(text, *note, 2);
    bool replaced = false;
    for (Piece& piece : pieces) {
      // Pieces already saved in this batch are matched too, so a note saved twice keeps one
      // element with its later text; e.g. old a, b with saves b, c, b gives a, b (second text), c.
      if (piece.old != nullptr ? piece.old->id == id : piece.id == id) {
        piece = {nullptr, std::move(id), std::move(text)};
        replaced = true;
        break;
      }
    }
    if (!replaced) pieces.push_back({nullptr, std::move(id), std::move(text)});
  }
  return write_pieces(record, path, read->view(), pieces);
}

std::optional<host::Result<void>> splice_delete(std::optional<NotesWriteRecord>& record,
                                                const std::filesystem::path& path, std::string_view id) {
  std::optional<FileText> read = read_last_write(record, path);
  if (!read) return std::nullopt;
  std::optional<NotesWriteRecord> last = std::move(record);
  record.reset();

  std::vector<Piece> pieces;
  pieces.reserve(last->elements.size());
  for (const NoteSpan& span : last->elements) {
    // A span without an id never equals it, so it is kept.
    if (span.id != id) pieces.push_back({&span, {}, {}});
  }
  return write_pieces(record, path, read->view(), pieces);
}

}  // namespace quillet
