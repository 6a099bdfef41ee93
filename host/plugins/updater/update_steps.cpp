/*
 * Runs the two network steps of an update. check_for_update fetches and parses the feed and
 * decides whether it is newer. download_verified fetches the package and checks its minisign
 * signature before handing the bytes back.
 */
#include "updater/update_steps.h"

#include <string>

#include "updater/https_fetch.h"
#include "updater/minisign_verify.h"

namespace host::updater {

Result<std::optional<UpdateFeed>> check_for_update(const UpdaterSettings& settings, std::string_view current_version) {
  std::optional<SemVer> current = parse_semver(current_version);
  if (!current) return fail("the running version is not a semantic version: " + std::string(current_version));
  if (settings.endpoints.empty()) return fail("no update feed is configured");

  // For target linux and arch x86_64 the key is linux-x86_64.
  std::string platform_key = settings.target + "-" + settings.arch;
  std::string last_error;
  for (const std::string& endpoint : settings.endpoints) {
    FetchOptions options;
    options.ca_file = settings.ca_file;
    options.max_bytes = kMaxFeedBytes;
    options.total_timeout_seconds = 60;
    Result<std::vector<std::uint8_t>> body = fetch_https(endpoint, options);
    // Only a failed fetch moves on to the next endpoint; last_error keeps just the latest failure
    // for the final report.
    if (!body) {
      last_error = "could not fetch the update feed: " + body.error();
      continue;
    }
    const std::vector<std::uint8_t>& bytes = body.value();
    Result<UpdateFeed> feed =
        parse_update_feed(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), platform_key);
    // A feed that was fetched but is unusable ends the search instead of trying later endpoints.
    if (!feed) return fail(feed.error());
    // An equal version counts as no update, as does an older one.
    if (compare_semver(feed.value().semver, *current) <= 0) return std::optional<UpdateFeed>();
    return std::optional<UpdateFeed>(std::move(feed.value()));
  }
  return fail(last_error);
}

Result<std::vector<std::uint8_t>> download_verified(const UpdateFeed& feed, const UpdaterSettings& settings,
                                                    const DownloadProgress& progress) {
  FetchOptions options;
  options.ca_file = settings.ca_file;
  options.max_bytes = kMaxPackageBytes;
  options.on_start = progress.started;
  options.on_chunk = progress.chunk;
  Result<std::vector<std::uint8_t>> package = fetch_https(feed.url, options);
  if (!package) return fail("could not download the update: " + package.error());
  // finished fires once the download completes, before verification, so a signature error can
  // follow it.
  if (progress.finished) progress.finished();
  Result<void> verified = verify_minisign(package.value(), settings.pubkey, feed.signature);
  if (!verified) return fail(verified.error());
  return std::move(package.value());
}

}  // namespace host::updater
