/*
 * Checks that bytes are well-formed UTF-8, whether they come as one buffer, in pieces, or as every
 * string and member name of a parsed JSON value. Utf8Pieces holds back a character cut at a
 * piece's end, completes it from the next piece and checks it on its own, so is_valid_utf8 only
 * ever sees whole characters. Once any check fails, the object stays invalid.
 */
#include "store/utf8_valid.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace quillet {

bool is_valid_utf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const unsigned char* end = p + bytes.size();
  while (p < end) {
    // Eight ASCII bytes at a time: the common case of a notes file.
    if (end - p >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p, 8);
      // The mask picks each byte's top bit; all clear means eight ASCII bytes.
      if ((word & 0x8080808080808080ull) == 0) {
        p += 8;
        continue;
      }
    }
    unsigned char lead = *p;
    if (lead < 0x80) {
      ++p;
      continue;
    }
    int length;
    unsigned char low = 0x80, high = 0xBF;  // range of the second byte
    // Leads C0 and C1 could only encode overlong two-byte forms, and F5 and up lie beyond the
    // range, so they fall to the last branch with stray continuation bytes.
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;   // overlong
      if (lead == 0xED) high = 0x9F;  // surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;   // overlong
      if (lead == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
      return false;
    }
    // A character cut by the end of the buffer is refused.
    if (end - p < length) return false;
    if (p[1] < low || p[1] > high) return false;
    // Bytes after the second only need to be continuation bytes (10xxxxxx); the range limits above
    // apply to the second byte alone.
    for (int i = 2; i < length; ++i)
      if ((p[i] & 0xC0) != 0x80) return false;
    p += length;
  }
  return true;
}

namespace {

// The length of the character a byte starts; 1 for bytes that start none, which the scan refuses.
std::size_t sequence_length(unsigned char lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 1;
}

// Where a character cut by the end of the bytes starts; their size when none is.
std::size_t complete_prefix(std::string_view bytes) {
  // Example: for "ab\xE2\x82" it skips 0x82, finds 0xE2 needing 3 bytes with only 2 present, and
  // cuts at 2. If the last three bytes are all continuation bytes, the whole buffer is kept for
  // is_valid_utf8 to judge.
  for (std::size_t back = 1; back <= 3 && back <= bytes.size(); ++back) {
    auto byte = static_cast<unsigned char>(bytes[bytes.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;
    return sequence_length(byte) > back ? bytes.size() - back : bytes.size();
  }
  return bytes.size();
}

}  // namespace

void Utf8Pieces::feed(std::string_view bytes) {
  if (!valid_) return;
  if (pending_size_ > 0) {
    // The held bytes always start with a lead of length 2 to 4, because complete_prefix only cuts
    // at such a lead.
    std::size_t length = sequence_length(pending_[0]);
    std::size_t take = std::min(length - pending_size_, bytes.size());
    std::memcpy(pending_ + pending_size_, bytes.data(), take);
    pending_size_ += take;
    bytes.remove_prefix(take);
    // The piece was too short to finish the character; wait for the next one.
    if (pending_size_ < length) return;
    valid_ = is_valid_utf8({reinterpret_cast<const char*>(pending_), pending_size_});
    pending_size_ = 0;
    if (!valid_) return;
  }
  std::size_t cut = complete_prefix(bytes);
  valid_ = is_valid_utf8(bytes.substr(0, cut));
  // At most three bytes are held back, which fits the four-byte buffer.
  pending_size_ = bytes.size() - cut;
  std::memcpy(pending_, bytes.data() + cut, pending_size_);
}

bool json_is_valid_utf8(const host::JsonValue& value) {
  // Strings the host marks as number text are passed over; other scalar kinds are always valid.
  if (value.IsString())
    return host::json_number_text(value) || is_valid_utf8({value.GetString(), value.GetStringLength()});
  if (value.IsArray()) {
    for (const host::JsonValue& element : value.GetArray())
      if (!json_is_valid_utf8(element)) return false;
  } else if (value.IsObject()) {
    for (const auto& member : value.GetObject())
      if (!json_is_valid_utf8(member.name) || !json_is_valid_utf8(member.value)) return false;
  }
  return true;
}

}  // namespace quillet
