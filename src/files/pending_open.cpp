/*
 * Guards the path list with one mutex: append adds a batch at the end, and take swaps the whole
 * list for an empty one.
 */
#include "files/pending_open.h"

#include <utility>

namespace quillet {

void PendingOpen::append(const std::vector<std::string>& paths) {
  std::lock_guard lock(mutex_);
  paths_.insert(paths_.end(), paths.begin(), paths.end());
}

std::vector<std::string> PendingOpen::take() {
  std::lock_guard lock(mutex_);
  return std::exchange(paths_, {});
}

}  // namespace quillet
