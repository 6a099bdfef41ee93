/*
 * Tests the account secret commands (get, set and delete) through the in-memory app against the
 * session's Secret Service. keyring_client acts as an outside client that plants, counts and locks
 * items. The cases cover round-trips, replacement, the 4096-byte limit, the app id allow list,
 * argument checks, stored bytes that are not UTF-8, a locked store and an unreachable one. Error
 * texts are compared exactly or by prefix.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "account_test_app.h"
#include "host/testing/test_backend.h"
#include "keyring_client.h"
#include "repeat_text.h"

namespace quillet {
namespace {

using host::CommandReply;
using host::testing::call;

constexpr std::string_view kService = "com.vantorel.account";
// The prefix expected on errors about reaching the store; the platform's detail follows it.
constexpr std::string_view kUnreachable = "Couldn't access platform secure storage: ";

using testing::repeat;

// json_string escapes the id, so ids with spaces or a NUL reach the command unchanged.
std::string args(std::string_view app_id) { return "{\"appId\":" + host::json_string(app_id) + "}"; }
std::string args(std::string_view app_id, std::string_view value) {
  return "{\"appId\":" + host::json_string(app_id) + ",\"value\":" + host::json_string(value) + "}";
}

CommandReply get(const host::HostHandle& handle, std::string_view app_id = "quillet") {
  return call(handle, "vt_account_get_secret", args(app_id));
}
CommandReply set(const host::HostHandle& handle, std::string_view value, std::string_view app_id = "quillet") {
  return call(handle, "vt_account_set_secret", args(app_id, value));
}
CommandReply remove(const host::HostHandle& handle, std::string_view app_id = "quillet") {
  return call(handle, "vt_account_delete_secret", args(app_id));
}

// The reply text is printed on a kind mismatch, so any error message shows up in the failure.
void expect_json(const CommandReply& reply, std::string_view json) {
  EXPECT_EQ(reply.kind, CommandReply::Kind::Json) << reply.text;
  EXPECT_EQ(reply.text, json);
}

void expect_error(const CommandReply& reply, std::string_view text) {
  EXPECT_EQ(reply.kind, CommandReply::Kind::Error);
  EXPECT_EQ(reply.text, text);
}

// Each suite needs its own session's store, set up by with_keyring.sh or made unreachable.
class KeyringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only the variable's presence is checked; it marks a run set up by with_keyring.sh with its
    // own keyring.
    ASSERT_NE(std::getenv("QUILLET_PRIVATE_KEYRING"), nullptr) << "run through with_keyring.sh";
    test_ = testing::make_account_app();
  }
  const host::HostHandle& handle() const { return test_->handle; }

 private:
  std::unique_ptr<testing::AccountTestApp> test_;
};

using SecretStoreTest = KeyringTest;

TEST_F(SecretStoreTest, NoItemReadsAsNullAndDeletesAsDone) {
  // Deleting a missing item succeeds, and a later read is still null.
  expect_json(get(handle()), "null");
  expect_json(remove(handle()), "null");
  expect_json(get(handle()), "null");
}

TEST_F(SecretStoreTest, ASecretIsStoredReadReplacedAndDeleted) {
  // The value holds non-ASCII text and a NUL byte, both of which must survive the round-trip back
  // as a JSON string.
  std::string first = "{\"refresh\":\"r1\",\"name\":\"K\u00f6nig \u2603\",\"nul\":\"" + std::string(1, '\0') + "\"}";
  expect_json(set(handle(), first), "null");
  expect_json(get(handle()), host::json_string(first));

  expect_json(set(handle(), "second"), "null");
  expect_json(get(handle()), "\"second\"");
  // Exactly one item remains after a replace; the old one is not kept alongside.
  EXPECT_EQ(testing::count_items(kService, "quillet"), 1u);

  // A copy of the entry written by another client is replaced too, not left to be read later.
  testing::store_raw_item(kService, "quillet", "stale");
  expect_json(set(handle(), "third"), "null");
  expect_json(get(handle()), "\"third\"");
  EXPECT_EQ(testing::count_items(kService, "quillet"), 1u);

  expect_json(remove(handle()), "null");
  expect_json(get(handle()), "null");
  EXPECT_EQ(testing::count_items(kService, "quillet"), 0u);
}

// 2048 two-byte characters are exactly 4096 bytes. One more byte is refused, and the stored value
// stays as it was.
TEST_F(SecretStoreTest, AtMost4096BytesAreStored) {
  std::string largest = repeat("\u00e9", 2048);
  expect_json(set(handle(), largest), "null");
  expect_json(get(handle()), host::json_string(largest));
  expect_error(set(handle(), largest + "a"), "too large");
  expect_json(get(handle()), host::json_string(largest));
  expect_json(remove(handle()), "null");
}

TEST_F(SecretStoreTest, OnlyTheAllowListedAppIdReachesTheStore) {
  for (const std::string& app_id :
       std::vector<std::string>{"Quillet", "quillet ", " quillet", std::string("quillet\0", 8), "quill", "", "other"}) {
    SCOPED_TRACE(app_id);
    expect_error(get(handle(), app_id), "unknown app");
    expect_error(set(handle(), "v", app_id), "unknown app");
    expect_error(set(handle(), repeat("x", 5000), app_id), "unknown app");
    expect_error(remove(handle(), app_id), "unknown app");
    // Nothing may reach the store under any refused id.
    EXPECT_EQ(testing::count_items(kService, app_id), 0u);
  }
}

TEST_F(SecretStoreTest, StoredBytesThatAreNotUtf8AreAnError) {
  testing::store_raw_item(kService, "quillet", "ok\xff\xfe");
  // Bytes that are not UTF-8 give an error rather than null, and the item can still be deleted.
  expect_error(get(handle()), "Data is not UTF-8 encoded");
  expect_json(remove(handle()), "null");
  expect_json(get(handle()), "null");
}

TEST_F(SecretStoreTest, ArgumentsAreReadBeforeAnythingIsStored) {
  struct Case {
    std::string command;
    std::string json;
    std::string key;
  };
  std::vector<Case> cases = {
      {"vt_account_get_secret", "{}", "appId"},
      {"vt_account_get_secret", "{\"appId\":5}", "appId"},
      {"vt_account_delete_secret", "{\"appId\":null}", "appId"},
      {"vt_account_set_secret", "{\"value\":\"v\"}", "appId"},
      {"vt_account_set_secret", "{\"appId\":\"other\"}", "value"},
      {"vt_account_set_secret", "{\"appId\":\"quillet\",\"value\":[]}", "value"},
      {"vt_account_set_secret", "{\"appId\":\"quillet\",\"value\":\"a\\udc00\"}", "value"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + " " + c.json);
    CommandReply reply = call(handle(), c.command, c.json);
    EXPECT_EQ(reply.kind, CommandReply::Kind::Error);
    EXPECT_TRUE(reply.text.starts_with("invalid args `" + c.key + "` for command `" + c.command + "`: ")) << reply.text;
  }
  // None of the failed calls stored anything.
  EXPECT_EQ(testing::count_items(kService, "quillet"), 0u);
}

using LockedStoreTest = KeyringTest;

TEST_F(LockedStoreTest, ALockedStoreCannotBeReachedRatherThanLookingEmpty) {
  std::string secret = "locked-away-secret";
  expect_json(set(handle(), secret), "null");
  testing::lock_default_collection();
  // Each command must fail rather than read as empty, and no message may echo the secret.
  for (const CommandReply& reply : {get(handle()), set(handle(), secret), remove(handle())}) {
    EXPECT_EQ(reply.kind, CommandReply::Kind::Error);
    EXPECT_TRUE(reply.text.starts_with(kUnreachable)) << reply.text;
    EXPECT_EQ(reply.text.find(secret), std::string::npos);
  }
}

// Runs with the session bus address pointing nowhere.
TEST(UnreachableStoreTest, AStoreThatCannotBeReachedIsReportedSoAfterTheOwnChecks) {
  auto test = testing::make_account_app();
  std::string secret = "never-stored-secret";
  for (const CommandReply& reply : {get(test->handle), set(test->handle, secret), remove(test->handle)}) {
    EXPECT_EQ(reply.kind, CommandReply::Kind::Error);
    EXPECT_TRUE(reply.text.starts_with(kUnreachable)) << reply.text;
    // Some detail from the platform must follow the prefix.
    EXPECT_GT(reply.text.size(), kUnreachable.size());
    EXPECT_EQ(reply.text.find(secret), std::string::npos);
  }
  // The app's own checks still give their own errors without the store: 4097 bytes is one over the
  // limit.
  expect_error(get(test->handle, "other"), "unknown app");
  expect_error(set(test->handle, repeat("x", 4097)), "too large");
}

}  // namespace
}  // namespace quillet
