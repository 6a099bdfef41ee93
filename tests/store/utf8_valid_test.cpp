#include "store/utf8_valid.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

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
    // Fed in pieces, the answer is the same wherever the pieces end, even inside a character.
    for (std::size_t size = 1; size <= 4; ++size) {
      for (std::size_t first = 0; first <= c.bytes.size(); ++first) {
        Utf8Pieces pieces;
        pieces.feed(std::string_view(c.bytes).substr(0, first));
        for (std::size_t at = first; at < c.bytes.size(); at += size)
          pieces.feed(std::string_view(c.bytes).substr(at, size));
        EXPECT_EQ(pieces.valid(), c.valid) << "first piece " << first << ", then pieces of " << size;
      }
    }
  }
}

}  // namespace
}  // namespace quillet
