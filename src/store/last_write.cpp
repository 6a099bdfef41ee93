#include "store/last_write.h"

#include <sys/stat.h>

#include <cstring>

#include "store/text_checksum.h"

namespace quillet {

namespace {

// Appends pretty text without the blanks and line breaks outside strings. In the exact form
// strings hold no raw control characters, and a quotation mark inside one is escaped.
void append_compact(std::string& out, std::string_view pretty) {
  const char* at = pretty.data();
  const char* end = at + pretty.size();
  while (at < end) {
    char c = *at;
    if (c == ' ' || c == '\n') {
      ++at;
      continue;
    }
    if (c != '"') {
      out.push_back(c);
      ++at;
      continue;
    }
    // A whole string, escapes included.
    const char* start = at++;
    for (;;) {
      const char* stop = static_cast<const char*>(std::memchr(at, '"', static_cast<std::size_t>(end - at)));
      if (stop == nullptr) {
        at = end;
        break;
      }
      std::size_t backslashes = 0;
      for (const char* back = stop; back > at && back[-1] == '\\'; --back) ++backslashes;
      at = stop + 1;
      if (backslashes % 2 == 0) break;
    }
    out.append(start, static_cast<std::size_t>(at - start));
  }
}

}  // namespace

std::optional<FileText> read_last_write(std::optional<NotesWriteRecord>& record, const std::filesystem::path& path) {
  if (!record || record->path != path) return std::nullopt;
  struct stat info;
  std::optional<FileText> text;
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

std::string compact_notes(std::string_view text, const NotesWriteRecord& record) {
  std::string out;
  out.reserve(text.size() / 2);
  out.push_back('[');
  for (const NoteSpan& span : record.elements) {
    if (&span != &record.elements.front()) out.push_back(',');
    append_compact(out, text.substr(span.begin, span.end - span.begin));
  }
  out.push_back(']');
  return out;
}

}  // namespace quillet
