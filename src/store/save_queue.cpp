#include "store/save_queue.h"

#include <utility>

namespace quillet {

bool SaveQueue::add(PendingSave save) {
  std::lock_guard lock(mutex_);
  queued_.push_back(std::move(save));
  ++added_;
  if (writing_) return false;
  writing_ = true;
  return true;
}

std::vector<PendingSave> SaveQueue::take_or_stop() {
  std::lock_guard lock(mutex_);
  if (queued_.empty()) writing_ = false;
  writer_ = std::this_thread::get_id();
  return std::exchange(queued_, {});
}

void SaveQueue::finished(std::size_t count) {
  {
    std::lock_guard lock(mutex_);
    finished_ += count;
  }
  changed_.notify_all();
}

void SaveQueue::wait_for_earlier() {
  std::unique_lock lock(mutex_);
  // The writer itself (a handler it calls) would wait for its own batch.
  if (writing_ && writer_ == std::this_thread::get_id()) return;
  std::uint64_t target = added_;
  changed_.wait(lock, [&] { return finished_ >= target; });
}

}  // namespace quillet
