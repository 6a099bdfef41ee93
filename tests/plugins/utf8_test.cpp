/*
 * Checks that to_valid_utf8 leaves well-formed UTF-8 unchanged and turns each ill-formed subpart
 * into one copy of the sequence r.
 */
#include "utf8.h"

#include <gtest/gtest.h>

namespace {

struct Case {
  const char* name;
  std::string input;
  std::string expected;
};

TEST(ToValidUtf8, KeepsValidTextAndReplacesEachIllFormedSubpart) {
  const std::string r = "\xEF\xBF\xBD";
  const Case cases[] = {
      {"ascii", "/tmp/a.quillet", "/tmp/a.quillet"},
      {"multi-byte", "n\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\x9D", "n\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\x9D"},
      {"stray byte",
       "a\xFF"
       "b",
       "a" + r + "b"},
      {"lone continuation", "\x80", r},
      {"truncated three-byte", "\xE2\x82", r},
      {"truncated then ascii",
       "\xF0\x9F\x93"
       "x",
       r + "x"},
      {"overlong", "\xC0\xAF", r + r},
      {"surrogate", "\xED\xA0\x80", r + r + r},
      {"above U+10FFFF", "\xF4\x90\x80\x80", r + r + r + r},
      {"latin-1 name", "caf\xE9.quillet", "caf" + r + ".quillet"},
      {"empty", "", ""},
  };
  // The counts of r show the rule: a truncated sequence gives one r, while overlong, surrogate and
  // above-range forms give one r per byte.
  for (const Case& c : cases) EXPECT_EQ(host::plugins::to_valid_utf8(c.input), c.expected) << c.name;
}

}  // namespace
