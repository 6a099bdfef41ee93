#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/result.h"
#include "updater/semver.h"

namespace host::updater {

// What the updater takes from the feed document for this build.
struct UpdateFeed {
  std::string version;  // as the feed wrote it
  SemVer semver;
  std::optional<std::string> notes;
  std::optional<std::string> pub_date;
  std::string url;
  std::string signature;  // base64 of a whole minisign signature file
  std::string raw_json;   // the whole document, compact
};

// Reads the feed; this build's entry is `platforms[platform_key]`, else `url` and `signature` at the
// top level. Anything unusable is an error.
Result<UpdateFeed> parse_update_feed(std::string_view text, std::string_view platform_key);

}  // namespace host::updater
