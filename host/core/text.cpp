/*
 * Byte-level text helpers. utf8_lossy walks the input one sequence at a time: it copies each
 * well-formed UTF-8 sequence and puts one replacement character in place of each malformed
 * stretch. is_utf8 holds exactly when that pass changed nothing. lower_ascii and percent_decode
 * rewrite bytes one at a time and leave every other byte as it is.
 */
#include "host/text.h"

namespace host {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

bool continuation(unsigned char byte, unsigned char low = 0x80, unsigned char high = 0xBF) {
  return byte >= low && byte <= high;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    std::size_t length = 0;
    // Range of the second byte, narrowed for leads that would give overlong forms, surrogates or
    // code points above U+10FFFF.
    unsigned char low = 0x80, high = 0xBF;
    if (lead < 0x80) {
      length = 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    }
    // A byte that starts no sequence (a stray continuation byte, 0xC0, 0xC1, or 0xF5 and above)
    // costs one replacement and one byte.
    if (length == 0) {
      out += kReplacement;
      ++i;
      continue;
    }
    // valid counts the lead byte plus the continuation bytes that fit. A cut-short sequence skips
    // only those bytes, so the byte that broke it is read again as a lead: E2 82 41 gives one
    // replacement, then 'A'.
    std::size_t valid = 1;
    while (valid < length && i + valid < bytes.size() &&
           (valid == 1 ? continuation(static_cast<unsigned char>(bytes[i + valid]), low, high)
                       : continuation(static_cast<unsigned char>(bytes[i + valid])))) {
      ++valid;
    }
    if (valid == length) {
      out.append(bytes.substr(i, length));
    } else {
      out += kReplacement;
    }
    i += valid;
  }
  return out;
}

bool is_utf8(std::string_view bytes) { return utf8_lossy(bytes) == bytes; }

std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Only a '%' followed by two hex digits is decoded: %4a becomes the byte 0x4A, while %zz or a
    // trailing %4 stays as written.
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 && hex_value(text[i + 2]) >= 0) {
      out.push_back(static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2])));
      i += 2;
    } else {
      out.push_back(text[i]);
    }
  }
  return out;
}

}  // namespace host
