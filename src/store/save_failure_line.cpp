/*
 * Builds a one-line save failure report whose id and reason are each cut to a limit and made
 * printable.
 */
#include "store/save_failure_line.h"

namespace quillet {

namespace {

constexpr std::size_t kLongestId = 100;
constexpr std::size_t kLongestReason = 300;

void append_printable(std::string& line, std::string_view text, std::size_t longest) {
  bool cut = text.size() > longest;
  if (cut) text = text.substr(0, longest);
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    // Control bytes and DEL become '?'; e.g. a 150-byte id keeps its first 100 bytes and then
    // gains "...".
    line += byte < 0x20 || byte == 0x7f ? '?' : c;
  }
  if (cut) line += "...";
}

}  // namespace

std::string save_failure_line(std::string_view id, std::string_view reason) {
  std::string line = "note ";
  append_printable(line, id, kLongestId);
  line += " not saved: ";
  append_printable(line, reason, kLongestReason);
  line += '\n';
  return line;
}

}  // namespace quillet
