/*
 * Pins the quick-capture note helpers. capture_note_id turns a wall time into "n" plus the
 * lowercase hex of its nanoseconds, epoch_millis gives whole milliseconds, and capture_note builds
 * the stored JSON for a new empty note.
 */
#include "capture/quick_capture_note.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

TEST(QuickCaptureNoteTest, IdIsNanosecondsInLowercaseHexAndTimesAreMilliseconds) {
  struct Case {
    WallTime time;
    const char* id;
    std::uint64_t millis;
  };
  // {1, 5} is 1'000'000'005 ns, which is 0x3b9aca05 and truncates to 1000 ms. A time before the
  // epoch gives "n0" and 0.
  const Case cases[] = {
      {{0, 0}, "n0", 0},
      {{-1, 999'999'999}, "n0", 0},  // before 1970
      {{1, 5}, "n3b9aca05", 1000},
      {{1'781'600'000, 123'456'789}, "n18b983c2c331cd15", 1'781'600'000'123},
      // After 2554 the count needs a seventeenth digit and more than 64 bits.
      {{20'000'000'000, 1}, "n1158e460913d00001", 20'000'000'000'000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(capture_note_id(c.time), c.id) << c.time.seconds;
    EXPECT_EQ(epoch_millis(c.time), c.millis) << c.time.seconds;
  }
}

TEST(QuickCaptureNoteTest, NoteIsEmptyAndSunColoured) {
  host::JsonDocument note = capture_note("n1", 1'781'600'000'123);
  // The note is compared as text, so the key order and the equal createdAt and updatedAt values
  // are both fixed.
  EXPECT_EQ(host::to_json(note).value(),
            R"({"id":"n1","html":"","checklist":[],"strokes":[],"tags":[],"color":"sun","pinned":false,)"
            R"("collapsed":false,"createdAt":1781600000123,"updatedAt":1781600000123})");
}

}  // namespace
}  // namespace quillet
