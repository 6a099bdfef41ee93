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

// Parses JSON text keeping every double's exact value (the default flags may be one unit off).
inline void parse_json(JsonDocument& document, const char* text, std::size_t length) {
  document.Parse<rapidjson::kParseFullPrecisionFlag>(text, length);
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
