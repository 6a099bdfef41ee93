/*
 * Lets one writer at a time drain queued saves, using a mutex-guarded list and two counters. add
 * elects the writer, and take_or_stop hands it batches until none remain. finished advances a
 * count that wait_for_earlier blocks on.
 */
#include "store/save_queue.h"

#include <utility>

namespace quillet {

namespace {

thread_local const SaveQueue* writing_here = nullptr;

}  // namespace

SaveQueue::WriterScope::WriterScope(const SaveQueue& queue) : outer_(std::exchange(writing_here, &queue)) {}

SaveQueue::WriterScope::~WriterScope() { writing_here = outer_; }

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
  // writing_ clears under the same lock as the emptiness check, so the next add sees no writer and
  // starts one; no save is left behind.
  if (queued_.empty()) writing_ = false;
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
  if (writing_here == this) return;
  std::unique_lock lock(mutex_);
  std::uint64_t target = added_;
  changed_.wait(lock, [&] { return finished_ >= target; });
}

}  // namespace quillet
