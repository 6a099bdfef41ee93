/*
 * Maps private anonymous memory for LargeBuffer, advises large pages over it and unmaps it on
 * release; a zero size maps nothing and gives the empty buffer.
 */
#include "store/large_buffer.h"

#include <sys/mman.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace quillet {

host::Result<LargeBuffer> LargeBuffer::allocate(std::size_t size) {
  if (size == 0) return LargeBuffer();
  void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (data == MAP_FAILED) return host::fail(std::strerror(errno));
  // Only advice: without large pages the block works the same, only slower to touch.
  ::madvise(data, size, MADV_HUGEPAGE);
  return LargeBuffer(static_cast<char*>(data), size);
}

void advise_large_pages(void* data, std::size_t size) {
  constexpr std::uintptr_t kPage = 2 << 20;
  // Rounds the start up and the end down to 2 MiB boundaries, so only whole large pages inside the
  // range are advised, and none if the range holds none.
  auto begin = (reinterpret_cast<std::uintptr_t>(data) + kPage - 1) & ~(kPage - 1);
  auto end = (reinterpret_cast<std::uintptr_t>(data) + size) & ~(kPage - 1);
  if (end > begin) ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

void LargeBuffer::release() {
  if (data_ != nullptr) ::munmap(data_, size_);
  data_ = nullptr;
  size_ = 0;
}

}  // namespace quillet
