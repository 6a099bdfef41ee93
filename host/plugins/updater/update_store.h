#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "updater/update_feed.h"

namespace host::updater {

using PackageBytes = std::shared_ptr<const std::vector<std::uint8_t>>;

// The updates that checks have offered, by handle; thread-safe.
class UpdateStore {
 public:
  struct Entry {
    UpdateFeed feed;
    PackageBytes verified;  // kept by a download for a later install; null until then
  };

  std::uint32_t add(UpdateFeed feed);
  std::optional<Entry> find(std::uint32_t rid) const;
  // False when the handle is gone.
  bool keep_verified(std::uint32_t rid, PackageBytes bytes);
  void remove(std::uint32_t rid);

 private:
  mutable std::mutex mutex_;
  std::uint32_t next_ = 1;
  std::map<std::uint32_t, Entry> entries_;
};

}  // namespace host::updater
