/*
 * Scans UTF-8 one character at a time with decode_at and builds on it splitting at white space,
 * trimming, and cutting to a character count. Every result is a view into the caller's text, so
 * that text must outlive it.
 */
#include "account/unicode_text.h"

namespace quillet {

namespace {

struct Decoded {
  char32_t c;
  std::size_t length;
};

// The character starting at `at`; the text is well-formed.
Decoded decode_at(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  // The length comes from the lead byte alone: under 0x80 one byte, under 0xE0 two, under 0xF0
  // three, else four. Continuation bytes are not checked.
  std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  // A sequence cut short by the end of the text is clamped, so reads stay inside it.
  if (at + length > text.size()) length = text.size() - at;
  // Example: "é" is C3 A9; 0xC3 & 0x1F is 0x03, then 0x03 << 6 | (0xA9 & 0x3F) gives 0xE9.
  char32_t c = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
  for (std::size_t i = 1; i < length; ++i) c = c << 6 | (static_cast<unsigned char>(text[at + i]) & 0x3F);
  return {c, length};
}

}  // namespace

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

std::string_view trim_white_space(std::string_view text) {
  std::vector<std::string_view> words = split_white_space(text);
  if (words.empty()) return {};
  // The span runs from the first word's start to the last word's end, so white space inside the
  // text is kept.
  const char* begin = words.front().data();
  const char* end = words.back().data() + words.back().size();
  return {begin, static_cast<std::size_t>(end - begin)};
}

std::vector<std::string_view> split_white_space(std::string_view text) {
  std::vector<std::string_view> words;
  std::size_t start = 0, at = 0;
  bool in_word = false;
  while (at < text.size()) {
    Decoded d = decode_at(text, at);
    if (is_white_space(d.c)) {
      if (in_word) words.push_back(text.substr(start, at - start));
      in_word = false;
    } else if (!in_word) {
      start = at;
      in_word = true;
    }
    at += d.length;
  }
  if (in_word) words.push_back(text.substr(start));
  return words;
}

std::string_view first_characters(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  // Counts characters, not bytes, so a cut never splits a sequence: first_characters("héllo", 2)
  // is "hé", three bytes.
  for (std::size_t n = 0; n < count && at < text.size(); ++n) at += decode_at(text, at).length;
  return text.substr(0, at);
}

}  // namespace quillet
