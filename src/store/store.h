#pragma once

#include <mutex>

namespace quillet {

// Held for each whole read-modify-write of the note store's files; it guards no data itself.
struct Store {
  std::mutex lock;
};

}  // namespace quillet
