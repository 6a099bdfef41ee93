// The update feed: read or refused with a message; what is read carries JSON that reads again.
#include <cstdint>
#include <string_view>

#include "fuzz_check.h"
#include "host/json.h"
#include "updater/update_feed.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto feed = host::updater::parse_update_feed(text, "linux-x86_64");
  if (!feed) {
    FUZZ_CHECK(!feed.error().empty());
    return 0;
  }
  FUZZ_CHECK(!feed.value().url.empty() && !feed.value().signature.empty());
  host::JsonDocument raw;
  host::parse_json(raw, feed.value().raw_json.data(), feed.value().raw_json.size());
  FUZZ_CHECK(!raw.HasParseError() && raw.IsObject());
  return 0;
}
