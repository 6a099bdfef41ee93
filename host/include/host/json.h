#pragma once

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstddef>
#include <string>
#include <string_view>

namespace host {

using JsonValue = rapidjson::Value;
using JsonDocument = rapidjson::Document;

// Parses JSON text keeping every double's exact value (the default flags may be one unit off),
// without recursion, so no nesting can exhaust the stack here.
inline void parse_json(JsonDocument& document, const char* text, std::size_t length) {
  document.Parse<rapidjson::kParseFullPrecisionFlag | rapidjson::kParseIterativeFlag>(text, length);
}

// The deepest nesting of arrays and objects that the host passes on; code that walks values
// recursively relies on it.
inline constexpr int MAX_JSON_DEPTH = 128;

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

// Compact JSON text of a value, as replies and event payloads carry it.
inline std::string to_json(const JsonValue& value) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  value.Accept(writer);
  return {buffer.GetString(), buffer.GetSize()};
}

// A JSON string literal for the text (quotes and escapes included).
inline std::string json_string(std::string_view text) {
  rapidjson::StringBuffer buffer;
  rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
  writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
  return {buffer.GetString(), buffer.GetSize()};
}

}  // namespace host
