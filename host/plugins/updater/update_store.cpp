/*
 * Holds parsed feeds under ids from a counter, with a verified package attached later by
 * keep_verified. Every method locks mutex_, and find answers a copy of the entry taken under the
 * lock.
 */
#include "updater/update_store.h"

namespace host::updater {

std::uint32_t UpdateStore::add(UpdateFeed feed) {
  std::lock_guard lock(mutex_);
  std::uint32_t rid = next_++;
  entries_.emplace(rid, Entry{std::move(feed), nullptr});
  return rid;
}

std::optional<UpdateStore::Entry> UpdateStore::find(std::uint32_t rid) const {
  std::lock_guard lock(mutex_);
  auto found = entries_.find(rid);
  if (found == entries_.end()) return std::nullopt;
  return found->second;
}

bool UpdateStore::keep_verified(std::uint32_t rid, PackageBytes bytes) {
  std::lock_guard lock(mutex_);
  auto found = entries_.find(rid);
  // Answers false when the id was never handed out or has been removed.
  if (found == entries_.end()) return false;
  found->second.verified = std::move(bytes);
  return true;
}

void UpdateStore::remove(std::uint32_t rid) {
  std::lock_guard lock(mutex_);
  entries_.erase(rid);
}

}  // namespace host::updater
