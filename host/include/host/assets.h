#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/app_context.h"
#include "host/result.h"

namespace host {

struct ServedAsset {
  std::string key;
  std::string content_type;
  std::vector<std::uint8_t> bytes;  // decompressed
};

// The entry that answers a request path: the path itself, then path + ".html",
// then path + "/index.html", then "/index.html". None when even the entry page is missing.
const AssetEntry* find_asset(AssetTable table, std::string_view path);

// Content type by the key's extension.
std::string_view asset_content_type(std::string_view key);

// Looks the path up and decompresses the entry; an error when the table has no entry page or
// the entry is not a valid Brotli stream.
Result<ServedAsset> serve_asset(AssetTable table, std::string_view path);

}  // namespace host
