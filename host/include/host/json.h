#pragma once

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstddef>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "host/result.h"

namespace host {

using JsonValue = rapidjson::Value;
using JsonDocument = rapidjson::Document;

// The deepest nesting of arrays and objects that the host passes on; code that walks values
// recursively relies on it.
inline constexpr int MAX_JSON_DEPTH = 128;

// Parses JSON text without recursion, so no nesting can exhaust the stack here. The text is the
// whole `length` bytes: anything after the value, a NUL included, makes it invalid. Numbers read
// exactly (every double a page sends comes back bit for bit), and an integer too wide for 64 bits
// is kept as its text (see json_number_text); a number outside the range of a double makes the text
// invalid. On failure `document.HasParseError()` is true.
void parse_json(JsonDocument& document, const char* text, std::size_t length);

// parse_json that also refuses, while parsing, nesting deeper than `max_depth` and an escape that
// leaves half of a surrogate pair (its bytes would not be UTF-8).
void parse_json_strict(JsonDocument& document, const char* text, std::size_t length, int max_depth);

// A number kept as its text is a string value whose first byte is this one, which no UTF-8 text
// holds; the parser refuses a string or name that starts with it, so no text passes for a number.
inline constexpr char NUMBER_TEXT_MARK = '\xFF';

// The text of a number kept as its text, or none for any other value.
inline std::optional<std::string_view> json_number_text(const JsonValue& value) {
  if (!value.IsString() || value.GetStringLength() == 0 || value.GetString()[0] != NUMBER_TEXT_MARK)
    return std::nullopt;
  return std::string_view(value.GetString() + 1, value.GetStringLength() - 1);
}

// A string value that holds text, not a number kept as its text.
inline bool json_is_text(const JsonValue& value) { return value.IsString() && !json_number_text(value); }

// Whether a string the reader decoded from UTF-8 text is still UTF-8. Only an escape can break it:
// a lone low-surrogate escape decodes to ED B0..BF, while in UTF-8 the byte ED is only ever
// followed by 80..9F.
inline bool decoded_is_utf8(std::string_view decoded) {
  const char* end = decoded.data() + decoded.size();
  for (const char* at = decoded.data(); (at = static_cast<const char*>(std::memchr(at, 0xED, end - at))) != nullptr;
       ++at)
    if (at + 1 < end && static_cast<unsigned char>(at[1]) >= 0xA0) return false;
  return true;
}

// Whether arrays and objects nest at most `levels` deep in `value`.
inline bool json_depth_within(const JsonValue& value, int levels) {
  if (!value.IsArray() && !value.IsObject()) return true;
  if (levels < 1) return false;
  if (value.IsArray()) {
    for (const JsonValue& element : value.GetArray())
      if (!json_depth_within(element, levels - 1)) return false;
  } else {
    for (const auto& member : value.GetObject())
      if (!json_depth_within(member.value, levels - 1)) return false;
  }
  return true;
}

// The writer every JSON text of the host goes through. The library's SIMD scan, which it has only
// for its default writer type, lets the control characters 0x1A-0x1F through unescaped; this
// writer type (another allocator for its level stack) escapes each control character.
using JsonWriter =
    rapidjson::Writer<rapidjson::StringBuffer, rapidjson::UTF8<>, rapidjson::UTF8<>, rapidjson::MemoryPoolAllocator<>>;

// Compact JSON text of a value, as replies and event payloads carry it, numbers kept as their text
// written as those numbers; fails (rather than giving a cut text) when the value holds something
// JSON cannot say, such as an infinite double.
Result<std::string> to_json(const JsonValue& value);

// A JSON string literal for the text (quotes and escapes included).
std::string json_string(std::string_view text);

}  // namespace host
