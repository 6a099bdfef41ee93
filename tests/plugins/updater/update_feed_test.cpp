/*
 * Tests parse_update_feed for one build key. The entry under `platforms` is preferred, the
 * top-level url and signature are used when that entry is missing, and each unreadable or
 * incomplete feed is refused with an exact text. A second test checks that version, notes,
 * pub_date and signature are kept, and that raw_json is the whole document written compactly. In
 * that form whitespace goes, while key order, unknown fields and numbers such as 2.5 stay. A null
 * `notes` and a missing pub_date both read as absent.
 */
#include "updater/update_feed.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using host::updater::parse_update_feed;

// The build key the feed is looked up with; it also appears in the expected error texts.
constexpr const char* kKey = "linux-x86_64";

struct FeedCase {
  const char* name;
  const char* json;
  const char* url;    // nullptr: the feed is refused
  const char* error;  // the refusal's text
};

// With no matching platform entry the top level is used, but only if it has a url; otherwise the
// refusal names the key. An entry or top level without a signature is refused even when its url is
// present.
TEST(UpdateFeed, PicksThisBuildsEntryOrTheTopLevelOne) {
  const FeedCase cases[] = {
      {"platform entry",
       R"({"version":"0.2.0","platforms":{"darwin-x86_64":{"url":"https://h/mac","signature":"m"},)"
       R"("linux-x86_64":{"url":"https://h/linux","signature":"s"}}})",
       "https://h/linux", nullptr},
      {"platform entry wins over the top level",
       R"({"version":"0.2.0","url":"https://h/top","signature":"t",)"
       R"("platforms":{"linux-x86_64":{"url":"https://h/linux","signature":"s"}}})",
       "https://h/linux", nullptr},
      {"top level when the platform is missing",
       R"({"version":"0.2.0","url":"https://h/top","signature":"t","platforms":{"darwin-x86_64":{"url":"x","signature":"y"}}})",
       "https://h/top", nullptr},
      {"top level only", R"({"version":"v0.2.0","url":"https://h/top","signature":"t"})", "https://h/top", nullptr},
      {"no entry for this build", R"({"version":"0.2.0","platforms":{"darwin-x86_64":{"url":"x","signature":"y"}}})",
       nullptr, "the update feed has no update for linux-x86_64"},
      {"entry without signature", R"({"version":"0.2.0","platforms":{"linux-x86_64":{"url":"https://h/l"}}})", nullptr,
       "the update feed is not readable: the entry for linux-x86_64 has no `signature`"},
      {"top level url without signature", R"({"version":"0.2.0","url":"https://h/top"})", nullptr,
       "the update feed is not readable: the feed has no `signature`"},
      {"bad JSON", R"({"version":"0.2.0",)", nullptr, "the update feed is not readable: it is not JSON"},
      {"not an object", R"(["0.2.0"])", nullptr, "the update feed is not readable: it is not a JSON object"},
      {"missing version", R"({"url":"https://h/top","signature":"t"})", nullptr,
       "the update feed is not readable: it has no `version`"},
      {"version not semantic", R"({"version":"2","url":"https://h/top","signature":"t"})", nullptr,
       "the update feed is not readable: `version` is not a semantic version: 2"},
      {"notes not a text", R"({"version":"0.2.0","notes":5,"url":"https://h/top","signature":"t"})", nullptr,
       "the update feed is not readable: `notes` is not a text"},
  };
  // A case with a url must parse and pick that url; a case without one must fail with exactly its
  // text.
  for (const FeedCase& c : cases) {
    auto feed = parse_update_feed(c.json, kKey);
    if (c.url) {
      ASSERT_TRUE(feed.ok()) << c.name << ": " << feed.error();
      EXPECT_EQ(feed.value().url, c.url) << c.name;
    } else {
      ASSERT_FALSE(feed.ok()) << c.name;
      EXPECT_EQ(feed.error(), c.error) << c.name;
    }
  }
}

TEST(UpdateFeed, KeepsNotesDateAndTheWholeDocument) {
  // Written with spaces and an unknown "extra" field, so the raw_json check shows the whole
  // document is re-serialised, not just the fields that were read.
  const char* json = R"({ "version": "0.2.0", "notes": "Faster ink", "pub_date": "2026-12-01T10:00:00Z",
    "extra": [1, 2.5], "platforms": { "linux-x86_64": { "url": "https://h/l", "signature": "c2ln" } } })";
  auto feed = parse_update_feed(json, kKey);
  ASSERT_TRUE(feed.ok()) << feed.error();
  EXPECT_EQ(feed.value().version, "0.2.0");
  EXPECT_EQ(feed.value().notes, "Faster ink");
  EXPECT_EQ(feed.value().pub_date, "2026-12-01T10:00:00Z");
  EXPECT_EQ(feed.value().signature, "c2ln");
  EXPECT_EQ(feed.value().raw_json,
            R"({"version":"0.2.0","notes":"Faster ink","pub_date":"2026-12-01T10:00:00Z","extra":[1,2.5],)"
            R"("platforms":{"linux-x86_64":{"url":"https://h/l","signature":"c2ln"}}})");

  // A null `notes` is accepted and reads as absent, unlike the number 5 that the first test
  // refuses.
  auto bare = parse_update_feed(R"({"version":"0.2.0","notes":null,"url":"https://h/t","signature":"s"})", kKey);
  ASSERT_TRUE(bare.ok()) << bare.error();
  EXPECT_EQ(bare.value().notes, std::nullopt);
  EXPECT_EQ(bare.value().pub_date, std::nullopt);
}

}  // namespace
