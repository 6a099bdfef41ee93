/*
 * Tests three text helpers from host/text.h. utf8_lossy swaps ill-formed UTF-8 for the replacement
 * character U+FFFD, percent_decode decodes escapes in a single left-to-right pass, and lower_ascii
 * lowers only the letters A to Z.
 */
#include "host/text.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace host {
namespace {

// The expected output for each replaced piece.
const std::string kFffd = "\xEF\xBF\xBD";

TEST(Utf8Lossy, ReplacesEachIllFormedSubsequence) {
  // A valid prefix cut short yields one replacement. A byte that can never begin a valid sequence
  // yields one replacement, and so does each byte after it, as the overlong, surrogate and
  // above-range rows count.
  const std::pair<std::string, std::string> cases[] = {
      {"plain/né/☃/😀", "plain/né/☃/😀"},
      {"a\xFF"
       "b",
       "a" + kFffd + "b"},
      {"\xC3", kFffd},  // cut short at the end
      {"\xE2\x98"
       "x",
       kFffd + "x"},                                        // one replacement for the valid prefix
      {"\xC0\xAF", kFffd + kFffd},                          // overlong lead
      {"\xED\xA0\x80", kFffd + kFffd + kFffd},              // surrogate
      {"\xF4\x90\x80\x80", kFffd + kFffd + kFffd + kFffd},  // above U+10FFFF
      {"\x80", kFffd},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(utf8_lossy(in), out) << in;
}

TEST(PercentDecode, OnePassLeftToRight) {
  // Decoded output is never decoded again, so %2541 becomes %41, not A. A percent sign without two
  // hex digits after it is kept as it is and the scan moves on one byte, so %%41 gives % then A.
  // Hex digits may be in either case.
  const std::pair<std::string, std::string> cases[] = {
      {"%2FUsers%2Fa%2Fn%C3%A9.quillet", "/Users/a/n\xC3\xA9.quillet"},
      {"%zz", "%zz"},
      {"a%4", "a%4"},
      {"a%", "a%"},
      {"%2541", "%41"},
      {"%2f%2F", "//"},
      {"%%41", "%A"},
      {"b%20c", "b c"},
      {"plugin%3Aevent%7Clisten", "plugin:event|listen"},
      {"%", "%"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(percent_decode(in), out) << in;
}

TEST(LowerAscii, LowersOnlyAsciiCapitals) {
  const std::pair<std::string, std::string> cases[] = {
      {"LocalHost", "localhost"},
      {"Content-Type", "content-type"},
      {"APPLICATION/JSON; Charset=UTF-8", "application/json; charset=utf-8"},
      {"already lower 123", "already lower 123"},
      {"@[`{", "@[`{"},                            // the bytes around A-Z
      {"\xC3\x89T\xC3\xA9", "\xC3\x89t\xC3\xA9"},  // UTF-8 capitals stay
      {std::string("A\0B", 3), std::string("a\0b", 3)},
      {"", ""},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(lower_ascii(in), out) << in;
}

TEST(Utf8Lossy, KeepsValidTextAndNamesOfOtherEncodings) {
  struct Case {
    const char* name;
    std::string input;
    std::string expected;
  };
  const std::string r = "\xEF\xBF\xBD";
  // Text in another single-byte encoding gets one replacement for each byte that is not valid
  // UTF-8, and the rest is kept.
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
  for (const Case& c : cases) EXPECT_EQ(utf8_lossy(c.input), c.expected) << c.name;
}

}  // namespace
}  // namespace host
