/*
 * Turns one wall-clock reading into the id, timestamps and JSON body of a new empty note.
 */
#include "capture/quick_capture_note.h"

#include <time.h>

namespace quillet {

WallTime read_wall_clock() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return {static_cast<std::int64_t>(now.tv_sec), static_cast<std::int64_t>(now.tv_nsec)};
}

std::string capture_note_id(WallTime time) {
  // Seconds times 10^9 passes 64 bits after about 584 years, so the value is held in 128 bits.
  unsigned __int128 nanos = 0;
  if (time.seconds >= 0)
    nanos =
        static_cast<unsigned __int128>(time.seconds) * 1'000'000'000u + static_cast<std::uint64_t>(time.nanoseconds);
  std::string digits;
  // The do/while always writes at least one digit, so time zero gives "n0". Example: 1 s and 16 ns
  // is 1000000016 ns, hex 3b9aca10, so the id is "n3b9aca10".
  do {
    digits.insert(digits.begin(), "0123456789abcdef"[static_cast<unsigned>(nanos & 0xf)]);
    nanos >>= 4;
  } while (nanos != 0);
  return "n" + digits;
}

std::uint64_t epoch_millis(WallTime time) {
  if (time.seconds < 0) return 0;
  // Example: 2 s and 1999999 ns gives 2000 + 1 = 2001 milliseconds.
  return static_cast<std::uint64_t>(time.seconds) * 1000u + static_cast<std::uint64_t>(time.nanoseconds) / 1'000'000u;
}

host::JsonDocument capture_note(const std::string& id, std::uint64_t millis) {
  host::JsonDocument note(rapidjson::kObjectType);
  auto& a = note.GetAllocator();
  note.AddMember("id", host::JsonValue(id.c_str(), static_cast<rapidjson::SizeType>(id.size()), a), a);
  note.AddMember("html", "", a);
  note.AddMember("checklist", host::JsonValue(rapidjson::kArrayType), a);
  note.AddMember("strokes", host::JsonValue(rapidjson::kArrayType), a);
  note.AddMember("tags", host::JsonValue(rapidjson::kArrayType), a);
  note.AddMember("color", "sun", a);
  note.AddMember("pinned", false, a);
  note.AddMember("collapsed", false, a);
  // Both timestamps come from the same reading, so a new note has createdAt equal to updatedAt.
  note.AddMember("createdAt", millis, a);
  note.AddMember("updatedAt", millis, a);
  return note;
}

}  // namespace quillet
