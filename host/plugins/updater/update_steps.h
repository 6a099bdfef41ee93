#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "host/app_context.h"
#include "host/result.h"
#include "updater/update_feed.h"

namespace host::updater {

inline constexpr std::size_t kMaxFeedBytes = 1 << 20;
inline constexpr std::size_t kMaxPackageBytes = std::size_t{256} << 20;

// Fetches the feed from the first endpoint that answers; none when its version is not newer than
// `current_version`.
Result<std::optional<UpdateFeed>> check_for_update(const UpdaterSettings& settings, std::string_view current_version);

// Progress of a package download, as the page hears it.
struct DownloadProgress {
  std::function<void(std::optional<std::uint64_t> content_length)> started;
  std::function<void(std::size_t chunk_length)> chunk;
  std::function<void()> finished;
};

// Downloads the feed's package and verifies its signature with the settings' key.
Result<std::vector<std::uint8_t>> download_verified(const UpdateFeed& feed, const UpdaterSettings& settings,
                                                    const DownloadProgress& progress);

}  // namespace host::updater
