/*
 * Checks that the notes file is still exactly the store's recorded last write, by its stat stamp
 * and a checksum over every byte, and drops the record when it is not. The compact paths read the
 * file in pieces: each piece goes to the checksum and to ElementWalk, which cuts out the recorded
 * element spans and feeds them through Compactor to strip blanks and line breaks outside strings.
 * Nothing is returned until size, checksum and walk all agree, so a file that changed during the
 * read yields nothing.
 */
#include "store/last_write.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include "host/unique_fd.h"
#include "store/large_buffer.h"
#include "store/text_checksum.h"

namespace quillet {

namespace {

// Copies pretty text without the blanks and line breaks outside strings, fed in pieces split
// anywhere. In the exact form strings hold no raw control characters, and a quotation mark inside
// one is escaped. Bytes gather in a small block first: appending each short run to the answer
// costs more than the scan.
class Compactor {
 public:
  Compactor(std::string& out, std::size_t block) : out_(out), block_(block) {}
  ~Compactor() { flush(); }
  Compactor(const Compactor&) = delete;
  Compactor& operator=(const Compactor&) = delete;

  void feed(std::string_view text) {
    // Flushes first when the piece may not fit behind what is held, then grows the block for a
    // piece larger than it, so the writes below never pass its end.
    if (used_ + text.size() > block_.size()) flush();
    if (text.size() > block_.size()) block_.resize(text.size());
    char* write = block_.data() + used_;
    for (char c : text) {
      if (in_string_) {
        *write++ = c;
        // String state lives in members, so a string or an escape split between two pieces is
        // still followed; an escaped quote never closes the string.
        if (escaped_)
          escaped_ = false;
        else if (c == '\\')
          escaped_ = true;
        else if (c == '"')
          in_string_ = false;
      } else if (c != ' ' && c != '\n') {
        *write++ = c;
        in_string_ = c == '"';
      }
    }
    used_ = static_cast<std::size_t>(write - block_.data());
  }
  void put(char c) { feed(std::string_view(&c, 1)); }
  void flush() {
    out_.append(block_.data(), used_);
    used_ = 0;
  }

 private:
  std::string& out_;
  std::vector<char> block_;
  std::size_t used_ = 0;
  bool in_string_ = false;
  bool escaped_ = false;
};

// Feeds each element's part of one piece of the file, a comma before every element but the first.
class ElementWalk {
 public:
  ElementWalk(const std::vector<NoteSpan>& elements, Compactor& compactor)
      : elements_(elements), compactor_(compactor) {}

  void piece(std::string_view bytes, std::size_t offset) {
    const std::size_t piece_end = offset + bytes.size();
    // Spans are taken in vector order, and each stays current until a piece reaches its end, so a
    // span longer than a piece is fed across several calls.
    while (next_ < elements_.size() && elements_[next_].begin < piece_end) {
      const NoteSpan& span = elements_[next_];
      std::size_t from = std::max(span.begin, offset);
      std::size_t to = std::min(span.end, piece_end);
      // The comma goes only where a span begins: with 4-byte pieces and a second span [2,10), the
      // piece at 0 gives the comma and bytes 2..4, and the piece at 4 gives bytes 4..8 alone.
      if (from == span.begin && next_ > 0) compactor_.put(',');
      compactor_.feed(bytes.substr(from - offset, to - from));
      if (to < span.end) return;
      ++next_;
    }
  }
  bool complete() const { return next_ == elements_.size(); }

 private:
  const std::vector<NoteSpan>& elements_;
  Compactor& compactor_;
  std::size_t next_ = 0;
};

// The compact text of `elements` between `open` and `close`, from the open file; nothing when its bytes
// are not the recorded write's. The whole file is read all the same, for its checksum.
std::optional<std::string> compact_file(int fd, const NotesWriteRecord& record, const std::vector<NoteSpan>& elements,
                                        std::string_view open, std::string_view close, std::size_t piece) {
  struct stat info;
  if (::fstat(fd, &info) != 0 || stamp_of(info) != record.stamp) return std::nullopt;
  std::size_t room = 0;
  for (const NoteSpan& span : elements) room += span.end - span.begin;
  std::string out;
  // Reserves half the spans' pretty bytes plus the brackets as a first guess; the string still
  // grows past it when needed.
  out.reserve(room / 2 + open.size() + close.size());
  advise_large_pages(out.data(), out.capacity());
  out.append(open);
  std::vector<char> buffer(std::max<std::size_t>(piece, 1));
  Compactor compactor(out, buffer.size());
  ElementWalk walk(elements, compactor);
  TextChecksum checksum;
  std::size_t offset = 0;
  for (;;) {
    ssize_t got = read_some(fd, buffer.data(), buffer.size());
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    std::string_view bytes(buffer.data(), static_cast<std::size_t>(got));
    checksum.add(bytes);
    walk.piece(bytes, offset);
    offset += bytes.size();
  }
  // A file cut short, grown or altered fails one of these; a walk that never reached every span
  // means the spans do not fit this file.
  if (offset != static_cast<std::size_t>(record.stamp.size) || checksum.value() != record.checksum || !walk.complete())
    return std::nullopt;
  // The compactor may still hold bytes, so it is flushed before the closing text is appended.
  compactor.flush();
  out.append(close);
  return out;
}

std::optional<std::string> compact_elements(std::optional<NotesWriteRecord>& record, const std::filesystem::path& path,
                                            const std::vector<NoteSpan>& elements, std::string_view open,
                                            std::string_view close, std::size_t piece) {
  std::optional<std::string> answer;
  host::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.valid()) answer = compact_file(fd.get(), *record, elements, open, close, piece);
  if (!answer) record.reset();
  return answer;
}

}  // namespace

std::optional<FileText> read_last_write(std::optional<NotesWriteRecord>& record, const std::filesystem::path& path) {
  if (!record || record->path != path) return std::nullopt;
  struct stat info;
  std::optional<FileText> text;
  // The cheap stamp check comes first; the whole file is read and checksummed only when it
  // matches.
  if (::stat(path.c_str(), &info) == 0 && stamp_of(info) == record->stamp) {
    if (auto read = read_whole_file(path)) {
      TextChecksum checksum;
      checksum.add(read.value().view());
      if (checksum.value() == record->checksum) text.emplace(std::move(read).value());
    }
  }
  if (!text) record.reset();
  return text;
}

std::optional<std::string> compact_last_write(std::optional<NotesWriteRecord>& record,
                                              const std::filesystem::path& path, std::size_t piece) {
  if (!record || record->path != path) return std::nullopt;
  return compact_elements(record, path, record->elements, "[", "]", piece);
}

std::optional<std::string> compact_last_write_note(std::optional<NotesWriteRecord>& record,
                                                   const std::filesystem::path& path, std::string_view id,
                                                   std::size_t piece) {
  if (!record || record->path != path) return std::nullopt;
  auto found = std::find_if(record->elements.begin(), record->elements.end(),
                            [id](const NoteSpan& span) { return span.id == id; });
  // With no span to walk the file is still read and checksummed, so "null" is returned only while
  // the file matches the record.
  if (found == record->elements.end()) return compact_elements(record, path, {}, "null", "", piece);
  // A single span never gets a comma, since the walk puts one only before spans after the first.
  return compact_elements(record, path, {*found}, "", "", piece);
}

}  // namespace quillet
