#pragma once

#include <cstdint>

namespace quillet {

// Saved geometry of a note window: the outer frame's corner and the inner size, physical pixels.
struct Geo {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::uint32_t w = 0;
  std::uint32_t h = 0;

  friend bool operator==(const Geo&, const Geo&) = default;
};

}  // namespace quillet
