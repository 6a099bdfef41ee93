/*
 * Checks the one-line message for a failed save: the note id and the reason, with control bytes
 * shown as '?' and long parts cut short.
 */
#include "store/save_failure_line.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet {
namespace {

TEST(SaveFailureLineTest, NamesTheNoteAndTheReasonOnOneLine) {
  EXPECT_EQ(save_failure_line("n1", "Is a directory"), "note n1 not saved: Is a directory\n");
  EXPECT_EQ(save_failure_line("n\x1b[2J\n", "a\rb"), "note n?[2J? not saved: a?b\n");
  std::string line = save_failure_line(std::string(5000, 'x'), std::string(5000, 'y'));
  // An id keeps its first 100 bytes and a reason its first 300, each then followed by '...'.
  EXPECT_EQ(line, "note " + std::string(100, 'x') + "... not saved: " + std::string(300, 'y') + "...\n");
}

}  // namespace
}  // namespace quillet
