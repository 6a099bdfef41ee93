#include <gtest/gtest.h>

#include "host/app_context.h"

namespace {

TEST(GlobMatch, StarMatchesAnyRun) {
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  };
  const Case cases[] = {
      {"main", "main", true},           {"main", "main2", false},
      {"note-*", "note-", true},        {"note-*", "note-abc", true},
      {"note-*", "notes-a", false},     {"https://*", "https://x.y/z", true},
      {"https://*", "http://x", false}, {"*", "", true},
      {"a*b*c", "aXbYbc", true},        {"a*b*c", "aXbYb", false},
  };
  for (const Case& c : cases) EXPECT_EQ(host::glob_match(c.pattern, c.text), c.match) << c.pattern << " ~ " << c.text;
}

TEST(CapabilitySet, GrantsOnlyListedCommandsToMatchingWindows) {
  host::CapabilitySet set;
  set.window_patterns = {"main", "note-*"};
  set.granted = {"plugin:window|set_size"};
  EXPECT_TRUE(set.allows("main", "plugin:window|set_size"));
  EXPECT_TRUE(set.allows("note-n1", "plugin:window|set_size"));
  EXPECT_FALSE(set.allows("other", "plugin:window|set_size"));
  EXPECT_FALSE(set.allows("main", "plugin:window|set_position"));
}

}  // namespace
