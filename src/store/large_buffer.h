#pragma once

#include <cstddef>
#include <utility>

#include "host/result.h"

namespace quillet {

// A block of fresh memory for a whole file or document, asked for in large pages where the system
// offers them: first touches of many small pages cost far more than copying the bytes. Moves
// only; the memory is returned when the owner goes.
class LargeBuffer {
 public:
  LargeBuffer() = default;
  // At least `size` bytes, zero-filled; fails with the system's error text.
  static host::Result<LargeBuffer> allocate(std::size_t size);

  LargeBuffer(LargeBuffer&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}
  LargeBuffer& operator=(LargeBuffer&& other) noexcept {
    if (this != &other) {
      release();
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
    }
    return *this;
  }
  LargeBuffer(const LargeBuffer&) = delete;
  LargeBuffer& operator=(const LargeBuffer&) = delete;
  ~LargeBuffer() { release(); }

  char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  LargeBuffer(char* data, std::size_t size) : data_(data), size_(size) {}
  void release();

  char* data_ = nullptr;
  std::size_t size_ = 0;
};

// Asks for large pages over memory not touched yet, such as a string's reserved room; only advice.
void advise_large_pages(void* data, std::size_t size);

}  // namespace quillet
