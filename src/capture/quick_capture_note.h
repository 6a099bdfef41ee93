#pragma once

#include <cstdint>
#include <string>

#include "host/json.h"

namespace quillet {

// A wall-clock reading: seconds since the Unix epoch (negative before it) and the nanoseconds
// within that second.
struct WallTime {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;
};

WallTime read_wall_clock();

// "n" and the nanoseconds since the epoch in lowercase hexadecimal; "n0" before the epoch.
std::string capture_note_id(WallTime time);
// Milliseconds since the epoch, rounded down; 0 before the epoch.
std::uint64_t epoch_millis(WallTime time);

// The empty note a quick capture stores.
host::JsonDocument capture_note(const std::string& id, std::uint64_t millis);

}  // namespace quillet
