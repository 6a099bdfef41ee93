#pragma once

#include <cstdint>
#include <string_view>

namespace quillet {

// A fast 64-bit checksum of a text fed in pieces of any size; the same bytes give the same value
// however they are split. It tells the store's own file from one changed behind its back, not a
// defence against anyone crafting a collision.
class TextChecksum {
 public:
  void add(std::string_view bytes);
  std::uint64_t value() const;

 private:
  void block(const unsigned char* bytes);

  std::uint64_t lanes_[4] = {0x9E3779B97F4A7C15u, 0xC2B2AE3D27D4EB4Fu, 0x165667B19E3779F9u, 0x27D4EB2F165667C5u};
  unsigned char pending_[32] = {};
  std::size_t pending_size_ = 0;
  std::uint64_t total_ = 0;
};

}  // namespace quillet
