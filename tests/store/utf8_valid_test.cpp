#include "store/utf8_valid.h"

#include <gtest/gtest.h>

#include <string>

namespace quillet {
namespace {

TEST(Utf8ValidTest, AcceptsWellFormedTextOnly) {
  struct Case {
    std::string bytes;
    bool valid;
  };
  const Case cases[] = {
      {"", true},
      {"plain ascii text, longer than eight bytes", true},
      {"caf\xC3\xA9 \xE2\x9C\x93 \xF0\x9F\x98\x80 \xF4\x8F\xBF\xBF", true},
      {std::string("nul\0inside", 10), true},
      {"\xFF", false},
      {"abcdefgh\x80", false},      // lone continuation after the fast path
      {"\xC0\xAF", false},          // overlong '/'
      {"\xE0\x80\xAF", false},      // overlong
      {"\xED\xA0\x80", false},      // surrogate U+D800
      {"\xF4\x90\x80\x80", false},  // above U+10FFFF
      {"\xE2\x9C", false},          // cut short
      {"\xC3\xA9\xC3", false},      // cut short at the end
      {"\xE2\x28\xA1", false},      // bad continuation
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(is_valid_utf8(c.bytes), c.valid);
  }
}

}  // namespace
}  // namespace quillet
