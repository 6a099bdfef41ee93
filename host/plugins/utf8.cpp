#include "utf8.h"

#include <cstddef>

namespace host::plugins {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool is_continuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Length of the well-formed sequence at `i`, or the length of its maximal ill-formed subpart
// (at least 1) with `valid` false.
std::size_t scan(std::string_view s, std::size_t i, bool& valid) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char lead = byte(i);
  valid = false;
  if (lead < 0x80) {
    valid = true;
    return 1;
  }
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing above U+10FFFF
  } else {
    return 1;
  }
  std::size_t k = 1;
  for (; k < length && i + k < s.size(); ++k) {
    unsigned char c = byte(i + k);
    bool ok = k == 1 ? (c >= low && c <= high) : is_continuation(c);
    if (!ok) return k;
  }
  if (k < length) return k;
  valid = true;
  return length;
}

}  // namespace

std::string to_valid_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    bool valid = false;
    std::size_t n = scan(bytes, i, valid);
    if (valid)
      out.append(bytes.substr(i, n));
    else
      out.append(kReplacement);
    i += n;
  }
  return out;
}

}  // namespace host::plugins
