/*
 * Builds a compact JSON string array with the host's writer, passing each length so the writer is
 * handed every byte.
 */
#include "files/json_text.h"

#include "host/json.h"

namespace quillet {

std::string json_string_array(const std::vector<std::string>& texts) {
  rapidjson::StringBuffer buffer;
  host::JsonWriter writer(buffer);
  writer.StartArray();
  for (const std::string& text : texts) writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
  writer.EndArray();
  return {buffer.GetString(), buffer.GetSize()};
}

}  // namespace quillet
