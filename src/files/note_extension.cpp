#include "files/note_extension.h"

#include <optional>

namespace quillet {

namespace {

constexpr std::string_view kExtension = ".quillet";

// The ASCII character a code point lower-cases to under Unicode's full lower-case mapping, when
// that mapping is a single ASCII character. Besides ASCII itself only U+212A KELVIN SIGN ('k')
// qualifies: U+0130 maps to "i" + U+0307, which ends in a combining mark, and every other
// non-ASCII code point lower-cases to non-ASCII text. So deciding the suffix from these alone
// equals lower-casing the whole text, without a locale or ICU (towlower would wrongly give
// U+0130 -> 'i').
std::optional<char> ascii_lowercase_of(char32_t code_point) {
  if (code_point >= 'A' && code_point <= 'Z') return static_cast<char>(code_point - 'A' + 'a');
  if (code_point < 0x80) return static_cast<char>(code_point);
  if (code_point == 0x212A) return 'k';
  return std::nullopt;
}

// The code point that ends text[0, end), stepping `end` back over it. Expects valid UTF-8.
char32_t previous_code_point(std::string_view text, std::size_t& end) {
  std::size_t start = end - 1;
  while (start > 0 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  auto lead = static_cast<unsigned char>(text[start]);
  std::size_t length = end - start;
  char32_t value = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
  for (std::size_t i = start + 1; i < end; ++i) value = (value << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
  end = start;
  return value;
}

}  // namespace

bool has_note_extension(std::string_view path) {
  std::size_t end = path.size();
  for (std::size_t i = kExtension.size(); i > 0; --i) {
    if (end == 0) return false;
    std::optional<char> lower = ascii_lowercase_of(previous_code_point(path, end));
    if (lower != kExtension[i - 1]) return false;
  }
  return true;
}

}  // namespace quillet
