#pragma once

#include <mutex>
#include <string>
#include <vector>

namespace quillet {

// Paths handed over from outside that the board has not taken yet. No bound, duplicates kept.
class PendingOpen {
 public:
  // Appends as one block, so interleaved hand-overs never mix their paths.
  void append(const std::vector<std::string>& paths);
  // Everything waiting, in order; the list is left empty.
  std::vector<std::string> take();

 private:
  std::mutex mutex_;
  std::vector<std::string> paths_;
};

}  // namespace quillet
