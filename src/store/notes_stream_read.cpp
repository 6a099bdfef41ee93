#include "store/notes_stream_read.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <numeric>
#include <string_view>
#include <vector>

#include "host/unique_fd.h"
#include "store/file_piece_stream.h"
#include "store/json_file_read.h"
#include "store/json_text_append.h"
#include "store/large_buffer.h"
#include "store/number_text_read.h"

namespace quillet {

namespace {

// A line break and the indentation of the deepest level the reader takes.
const std::string& indent_text() {
  static const std::string text = "\n" + std::string(2 * (MAX_JSON_NESTING + 1), ' ');
  return text;
}

// Builds the compact answer from the reader's events as the full read would write its document:
// the last root "notes" array, members in byte order of their names, a repeated name once with its
// last value. Alongside, it compares the file with the pretty text the store writes for the same
// value and notes where each element lies, for a record. Refuses what the full read refuses.
class ListHandler {
 public:
  ListHandler(FilePieces& pieces, std::string& answer) : pieces_(pieces), out_(answer) {}

  bool Null() { return scalar("null"); }
  bool Bool(bool b) { return scalar(b ? "true" : "false"); }
  // Numbers come as their text only.
  bool Int(int) { return false; }
  bool Uint(unsigned) { return false; }
  bool Int64(std::int64_t) { return false; }
  bool Uint64(std::uint64_t) { return false; }
  bool Double(double) { return false; }
  bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
    std::string_view number(text, length);
    if (levels_.size() == 1 && version_key_) version_one_ = number == "1";
    return scalar(number);
  }
  bool String(const char* text, rapidjson::SizeType length, bool) {
    if (!host::decoded_is_utf8({text, length})) return false;
    if (id_next_) element_id_.emplace(text, length);
    before_value();
    put_string({text, length});
    element_end();
    return true;
  }
  bool StartObject() { return open(true); }
  bool Key(const char* text, rapidjson::SizeType length, bool) {
    if (!host::decoded_is_utf8({text, length})) return false;
    std::string_view name(text, length);
    Level& level = levels_.back();
    if (level.count > 0) {
      const Mark& last = marks_.back();
      if (!(std::string_view(names_.data() + last.name, last.name_size) < name)) {
        level.ordered = false;
        mismatch();
      }
      expect(",");
    }
    expect(indent(levels_.size()));
    if (capture_ && level.count > 0) out_.push_back(',');
    marks_.push_back({names_.size(), name.size(), out_.size()});
    put_string(name);
    if (capture_) out_.push_back(':');
    names_.append(name);
    ++level.count;
    if (levels_.size() == 1) root_key(name);
    if (capture_ && levels_.size() == 3) id_next_ = name == "id";
    return true;
  }
  bool EndObject(rapidjson::SizeType) { return close(); }
  bool StartArray() { return open(false); }
  bool EndArray(rapidjson::SizeType) { return close(); }

  // Puts the last of the text into the answer.
  void finish() { out_.flush(); }
  // Whether the root's last "notes" member is an array, and so the answer.
  bool has_notes() const { return has_notes_; }
  // The element spans when the file was exactly the store's pretty text of a notes document.
  std::optional<std::vector<NoteSpan>> exact_spans() {
    bool exact = canonical_ && verified_ == pieces_.size_read() && root_members_ == 2 && has_notes_ && version_one_;
    if (!exact) return std::nullopt;
    return std::move(spans_);
  }

 private:
  struct Level {
    bool object;
    std::size_t marks;  // where this object's members start in marks_
    std::size_t names;
    std::size_t out;  // answer size after the opening brace
    bool ordered = true;
    std::size_t count = 0;
  };
  struct Mark {
    std::size_t name;
    std::size_t name_size;
    std::size_t out;  // answer size where the member's text starts, inside the notes array
  };

  // The string in the file's form, quotes included; most need no escape, and no copy then.
  void put_string(std::string_view text) {
    if (std::none_of(text.begin(), text.end(),
                     [](char c) { return kJsonEscapeTable[static_cast<unsigned char>(c)]; })) {
      expect("\"");
      expect(text);
      expect("\"");
      if (capture_) {
        out_.push_back('"');
        out_.append(text);
        out_.push_back('"');
      }
      return;
    }
    token_.clear();
    append_json_string(token_, text.data(), text.size());
    expect(token_);
    if (capture_) out_.append(token_);
  }

  static std::string_view indent(std::size_t level) { return std::string_view(indent_text()).substr(0, 1 + 2 * level); }

  // Compares the next bytes of the file with the pretty text; once they differ, the file is not
  // the store's own form and nothing more is compared or held.
  void expect(std::string_view text) {
    if (!canonical_) return;
    if (!pieces_.holds(verified_, text)) return mismatch();
    verified_ += text.size();
    pieces_.keep(verified_);
  }
  void mismatch() {
    canonical_ = false;
    pieces_.keep(std::nullopt);
  }

  void root_key(std::string_view name) {
    ++root_members_;
    notes_key_ = name == "notes";
    version_key_ = name == "version";
    if (notes_key_) has_notes_ = false;
    if ((root_members_ == 1 && !notes_key_) || (root_members_ == 2 && !version_key_)) mismatch();
  }

  // What comes before any value: its separator, and the start of an element of the answer.
  void before_value() {
    if (levels_.empty()) return;
    Level& parent = levels_.back();
    if (parent.object) {
      expect(": ");
      id_next_ = false;
      return;
    }
    if (parent.count > 0) {
      expect(",");
      if (capture_) out_.push_back(',');
    }
    expect(indent(levels_.size()));
    ++parent.count;
    if (capture_ && levels_.size() == 2) {
      element_begin_ = verified_;
      element_id_.reset();
    }
  }
  void element_end() {
    if (capture_ && levels_.size() == 2 && canonical_) spans_.push_back({element_id_, element_begin_, verified_});
  }

  bool scalar(std::string_view text) {
    before_value();
    expect(text);
    if (capture_) out_.append(text);
    element_end();
    return true;
  }

  bool open(bool object) {
    if (levels_.size() >= static_cast<std::size_t>(MAX_JSON_NESTING)) return false;
    before_value();
    if (!object && levels_.size() == 1 && levels_[0].object && notes_key_) {
      out_.flush().clear();
      capture_ = true;
    }
    expect(object ? "{" : "[");
    if (capture_) out_.push_back(object ? '{' : '[');
    levels_.push_back({object, marks_.size(), names_.size(), out_.size()});
    return true;
  }

  bool close() {
    Level level = levels_.back();
    if (capture_ && !level.ordered) sort_members(level);
    if (level.count > 0) expect(indent(levels_.size() - 1));
    expect(level.object ? "}" : "]");
    if (capture_) out_.push_back(level.object ? '}' : ']');
    marks_.resize(level.marks);
    names_.resize(level.names);
    levels_.pop_back();
    if (capture_ && levels_.size() == 1) {
      capture_ = false;
      has_notes_ = true;
    }
    element_end();
    return true;
  }

  // Rewrites the object's members, written in the file's order, in byte order of their names, a
  // repeated name once with its last value.
  void sort_members(const Level& level) {
    std::string& text = out_.flush();
    const Mark* marks = marks_.data() + level.marks;
    std::size_t count = marks_.size() - level.marks;
    auto name = [&](std::size_t i) { return std::string_view(names_.data() + marks[i].name, marks[i].name_size); };
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return name(a) < name(b); });
    std::string sorted;
    for (std::size_t k = 0; k < count; ++k) {
      std::size_t i = order[k];
      if (k + 1 < count && name(i) == name(order[k + 1])) continue;
      std::size_t end = i + 1 < count ? marks[i + 1].out - 1 : text.size();
      if (!sorted.empty()) sorted.push_back(',');
      sorted.append(text, marks[i].out, end - marks[i].out);
    }
    text.resize(level.out);
    text.append(sorted);
  }

  FilePieces& pieces_;
  TextAppender out_;
  std::string token_;
  std::vector<Level> levels_;
  std::vector<Mark> marks_;
  std::string names_;

  bool capture_ = false;  // inside the root's "notes" array
  bool has_notes_ = false;
  bool notes_key_ = false;
  bool version_key_ = false;
  bool version_one_ = false;
  int root_members_ = 0;

  bool canonical_ = true;
  std::size_t verified_ = 0;  // file bytes found equal to the pretty text
  std::size_t element_begin_ = 0;
  bool id_next_ = false;  // the next value is an element's "id"
  std::optional<std::string> element_id_;
  std::vector<NoteSpan> spans_;
};

}  // namespace
}  // namespace quillet

QUILLET_NUMBERS_AS_TEXT(quillet::FilePieceStream, quillet::ListHandler)

namespace quillet {

std::optional<StreamedNotes> stream_notes_list(const std::filesystem::path& path, std::size_t piece) {
  host::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  struct stat before;
  if (!fd.valid() || ::fstat(fd.get(), &before) != 0) return std::nullopt;
  StreamedNotes result;
  // The answer is never longer than the file: it leaves out blanks and never lengthens a token.
  result.answer.reserve(static_cast<std::size_t>(std::max<off_t>(before.st_size, 0)));
  advise_large_pages(result.answer.data(), result.answer.capacity());

  FilePieces pieces(fd.get(), piece);
  FilePieceStream stream(pieces);
  // A byte order mark is skipped, as the full read's stream does.
  for (int mark : {0xEF, 0xBB, 0xBF})
    if (static_cast<unsigned char>(stream.Peek()) == mark) stream.Take();
  ListHandler handler(pieces, result.answer);
  NotesReader reader;
  bool parsed = !reader.Parse<NOTES_PARSE_FLAGS>(stream, handler).IsError();
  // A NUL ends the reader's text early; the full read refuses it.
  if (!parsed || !stream.exhausted() || pieces.failed() || !pieces.valid_utf8()) return std::nullopt;

  handler.finish();
  std::optional<std::vector<NoteSpan>> spans = handler.exact_spans();
  if (!handler.has_notes()) result.answer = "[]";
  struct stat after;
  if (spans && ::fstat(fd.get(), &after) == 0 && stamp_of(after) == stamp_of(before))
    result.record = NotesWriteRecord{path, stamp_of(before), pieces.checksum(), std::move(*spans)};
  return result;
}

}  // namespace quillet
