#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/json.h"
#include "host/result.h"

namespace quillet {

// One save waiting for its write: the note (its own copy), its source, and whom to tell once the
// write that holds it is durable or has failed.
struct PendingSave {
  host::JsonDocument note;
  std::optional<std::string> source;
  std::function<void(const host::Result<void>&)> done;
};

// The saves that arrive while a write is in progress, in arrival order. One writer at a time
// takes them all and puts them into its next write (a group commit).
class SaveQueue {
 public:
  // Queues the save; true when no writer is running, and the caller must now run one.
  bool add(PendingSave save);
  // Every queued save, in order. When there is none, the running writer stops here.
  std::vector<PendingSave> take_or_stop();
  // Marks the taken saves as written or failed.
  void finished(std::size_t count);
  // Returns once every save queued before the call is written (or has failed). On the writer's own
  // thread (a handler it calls) it returns at once, as that writer would wait for its own batch.
  void wait_for_earlier();

  // Marks the calling thread as this queue's writer for the scope's life. A thread id would not do:
  // once a writer thread ends, a new thread (or the main thread) may carry the same id.
  class WriterScope {
   public:
    explicit WriterScope(const SaveQueue& queue);
    ~WriterScope();
    WriterScope(const WriterScope&) = delete;
    WriterScope& operator=(const WriterScope&) = delete;

   private:
    const SaveQueue* outer_;
  };

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<PendingSave> queued_;
  bool writing_ = false;
  std::uint64_t added_ = 0;
  std::uint64_t finished_ = 0;
};

}  // namespace quillet
