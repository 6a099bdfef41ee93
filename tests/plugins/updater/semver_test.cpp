/*
 * Tests parse_semver and compare_semver three ways: a strictly ascending list whose neighbours are
 * compared in both directions, pairs that must compare equal when only build metadata or a
 * lowercase leading v differs, and texts that must not parse. 18446744073709551615 is 2^64-1 and
 * parses, while one more is refused, so each numeric part must fit in 64 unsigned bits.
 */
#include "updater/semver.h"

#include <gtest/gtest.h>

namespace {

using host::updater::compare_semver;
using host::updater::parse_semver;

TEST(SemVer, OrdersAsSemanticVersioningSays) {
  // Each version orders strictly before the next (the precedence example of semver 2.0 included).
  const char* ascending[] = {
      "0.1.3",      "0.1.4-0",      "0.1.4-alpha",   "0.1.4-alpha.1", "0.1.4-alpha.beta",
      "0.1.4-beta", "0.1.4-beta.2", "0.1.4-beta.11", "0.1.4-rc.1",    "0.1.4",
      "0.1.5",      "0.1.10",       "0.2.0",         "1.0.0",         "18446744073709551615.0.0"};
  // Each pair is checked both ways, so the result's sign must flip when the arguments are swapped.
  for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
    auto lower = parse_semver(ascending[i]), higher = parse_semver(ascending[i + 1]);
    ASSERT_TRUE(lower && higher) << ascending[i] << " / " << ascending[i + 1];
    EXPECT_LT(compare_semver(*lower, *higher), 0) << ascending[i] << " < " << ascending[i + 1];
    EXPECT_GT(compare_semver(*higher, *lower), 0) << ascending[i + 1] << " > " << ascending[i];
  }
}

TEST(SemVer, BuildMetadataAndALeadingVDoNotChangeTheOrder) {
  const std::pair<const char*, const char*> equal[] = {
      {"0.1.4", "v0.1.4"}, {"0.1.4", "0.1.4+build.7"}, {"0.1.4-rc.1+a", "v0.1.4-rc.1+b"}};
  for (const auto& [a, b] : equal) {
    auto left = parse_semver(a), right = parse_semver(b);
    ASSERT_TRUE(left && right) << a << " / " << b;
    EXPECT_EQ(compare_semver(*left, *right), 0) << a << " = " << b;
  }
}

TEST(SemVer, RefusesTextThatIsNotAVersion) {
  // Refused here: missing or extra parts, leading zeros in numbers, empty identifiers, an
  // uppercase or doubled v, a leading space, non-digits, an underscore, and a value past 64 bits.
  for (const char* text : {"", "0.1", "0.1.4.5", "01.1.4", "0.1.4-", "0.1.4-01", "0.1.4-a..b", "0.1.4+", "V0.1.4",
                           "vv0.1.4", " 0.1.4", "0.1.x", "0.1.4-a_b", "18446744073709551616.0.0"})
    EXPECT_FALSE(parse_semver(text)) << '"' << text << '"';
}

}  // namespace
