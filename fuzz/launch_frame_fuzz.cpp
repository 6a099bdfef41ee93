// The hand-over frame: any body decodes or is refused; what decodes encodes back to the same launch,
// and any launch encodes to a frame that decodes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "host/text.h"
#include "single_instance/instance_message.h"

namespace {

using host::plugins::decode_launch;
using host::plugins::encode_launch;
using host::plugins::kFrameHeaderBytes;

std::optional<host::plugins::Launch> decode_frame(const std::string& frame) {
  unsigned char header[kFrameHeaderBytes];
  for (std::size_t i = 0; i < kFrameHeaderBytes; ++i) header[i] = static_cast<unsigned char>(frame[i]);
  FUZZ_CHECK(host::plugins::decode_frame_length(header) == frame.size() - kFrameHeaderBytes);
  return decode_launch(std::string_view(frame).substr(kFrameHeaderBytes));
}

bool is_utf8(std::string_view text) { return host::utf8_lossy(text) == text; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);

  if (auto launch = decode_launch(input)) {
    for (const std::string& arg : launch->args) FUZZ_CHECK(is_utf8(arg));
    FUZZ_CHECK(is_utf8(launch->cwd));
    auto again = decode_frame(encode_launch(launch->args, launch->cwd));
    FUZZ_CHECK(again && again->args == launch->args && again->cwd == launch->cwd);
  }

  // The input as a launch: NUL-separated texts, the last one the working directory.
  std::vector<std::string> args;
  std::size_t start = 0;
  for (std::size_t at; (at = input.find('\0', start)) != std::string_view::npos; start = at + 1)
    args.emplace_back(input.substr(start, at - start));
  std::string cwd(input.substr(start));
  auto decoded = decode_frame(encode_launch(args, cwd));
  FUZZ_CHECK(decoded && decoded->args.size() == args.size());
  for (std::size_t i = 0; i < args.size(); ++i) FUZZ_CHECK(decoded->args[i] == host::utf8_lossy(args[i]));
  FUZZ_CHECK(decoded->cwd == host::utf8_lossy(cwd));
  return 0;
}
