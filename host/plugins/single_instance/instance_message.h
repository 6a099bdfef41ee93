#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host::plugins {

// One later launch as handed to the running instance.
struct Launch {
  std::vector<std::string> args;  // program path first
  std::string cwd;
};

// Frame: 4-byte big-endian body length, then the JSON body {"args": [...], "cwd": "..."}.
inline constexpr std::size_t kFrameHeaderBytes = 4;
// Generous for any command line (Linux allows about 2 MiB of arguments), small enough to refuse junk.
inline constexpr std::uint32_t kMaxLaunchBytes = 8u * 1024 * 1024;
// The one byte the running instance answers once it has taken a launch.
inline constexpr char kLaunchAck = '\x06';

// The whole frame; texts that are not valid UTF-8 are converted with U+FFFD.
std::string encode_launch(const std::vector<std::string>& args, std::string_view cwd);
std::uint32_t decode_frame_length(const unsigned char (&header)[kFrameHeaderBytes]);
// None unless the body is exactly the expected JSON object.
std::optional<Launch> decode_launch(std::string_view body);

}  // namespace host::plugins
