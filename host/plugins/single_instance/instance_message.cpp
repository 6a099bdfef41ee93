/*
 * Turns a launch into a length-prefixed JSON frame and reads the header and body back. The encoder
 * converts invalid UTF-8 lossily, while the decoder refuses invalid UTF-8, a body of the wrong
 * shape, and any argument or cwd that is not text.
 */
#include "single_instance/instance_message.h"

#include "host/json.h"
#include "host/text.h"

namespace host::plugins {

namespace {

void write_text(JsonWriter& writer, std::string_view raw) {
  // Invalid byte sequences become U+FFFD, so the decoder's UTF-8 check passes.
  std::string text = utf8_lossy(raw);
  writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

}  // namespace

std::string encode_launch(const std::vector<std::string>& args, std::string_view cwd) {
  rapidjson::StringBuffer buffer;
  JsonWriter writer(buffer);
  writer.StartObject();
  writer.Key("args");
  writer.StartArray();
  for (const std::string& arg : args) write_text(writer, arg);
  writer.EndArray();
  writer.Key("cwd");
  write_text(writer, cwd);
  writer.EndObject();

  std::size_t size = buffer.GetSize();
  std::string frame;
  frame.reserve(kFrameHeaderBytes + size);
  // Writes the body length big-endian; a 300-byte body gives 00 00 01 2C. Only the low 32 bits are
  // written, and the sender compares the body size with kMaxLaunchBytes.
  for (int shift = 24; shift >= 0; shift -= 8) frame.push_back(static_cast<char>((size >> shift) & 0xFF));
  frame.append(buffer.GetString(), size);
  return frame;
}

// The inverse: 00 00 01 2C decodes to 300.
std::uint32_t decode_frame_length(const unsigned char (&header)[kFrameHeaderBytes]) {
  return (std::uint32_t{header[0]} << 24) | (std::uint32_t{header[1]} << 16) | (std::uint32_t{header[2]} << 8) |
         std::uint32_t{header[3]};
}

std::optional<Launch> decode_launch(std::string_view body) {
  // A launch is an object holding an array of strings; deeper nesting is refused while parsing,
  // before it can take memory.
  constexpr int kLaunchDepth = 2;
  // Unlike the encoder, the decoder refuses invalid UTF-8 outright instead of replacing it.
  if (!is_utf8(body)) return std::nullopt;
  JsonDocument doc;
  parse_json_strict(doc, body.data(), body.size(), kLaunchDepth);
  if (doc.HasParseError() || !doc.IsObject()) return std::nullopt;
  auto args = doc.FindMember("args");
  auto cwd = doc.FindMember("cwd");
  if (args == doc.MemberEnd() || !args->value.IsArray() || cwd == doc.MemberEnd() || !json_is_text(cwd->value))
    return std::nullopt;
  Launch launch;
  for (const auto& arg : args->value.GetArray()) {
    // A single element that json_is_text rejects discards the whole launch.
    if (!json_is_text(arg)) return std::nullopt;
    launch.args.emplace_back(arg.GetString(), arg.GetStringLength());
  }
  launch.cwd.assign(cwd->value.GetString(), cwd->value.GetStringLength());
  return launch;
}

}  // namespace host::plugins
