#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/result.h"

namespace host::updater {

struct FetchOptions {
  std::string ca_file;             // the only certificates trusted; empty: the system's trust store
  std::size_t max_bytes = 0;       // a larger body is refused
  long total_timeout_seconds = 0;  // 0: none; a stalled transfer is cut off anyway
  // Called once before the first chunk, with the announced length when there is one.
  std::function<void(std::optional<std::uint64_t> content_length)> on_start;
  // Called once per received chunk with its length.
  std::function<void(std::size_t chunk_length)> on_chunk;
};

// GETs an https URL (redirects only to https) and answers the body of a 2xx answer.
Result<std::vector<std::uint8_t>> fetch_https(const std::string& url, const FetchOptions& options);

}  // namespace host::updater
