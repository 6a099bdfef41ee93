/*
 * Checks which commands each window label and origin may call under the app's capabilities. The
 * fixture builds one app per test. call sends any command with the same URL payload from a chosen
 * window and origin, so the reply text alone shows whether the ACL let the call through.
 */
#include <gtest/gtest.h>

#include "config/capabilities.h"
#include "grant_table.h"
#include "host/testing/fixtures.h"
#include "host/testing/test_backend.h"

namespace quillet {
namespace {

// The app's capability on the in-memory host with no framework command implemented, so every
// allowed call reaches the "not supported" answer and every refused one the ACL's.
class AclWalk : public ::testing::Test {
 protected:
  void SetUp() override {
    host::AppContext context = host::testing::board_context("com.quillet.acltest");
    context.capabilities = app_capabilities();
    auto built = host::testing::test_builder(std::make_shared<host::testing::TestBackend::Record>())
                     .args({"Quillet"})
                     .cwd("/")
                     .data_dir("/nonexistent")
                     .build(std::move(context));
    ASSERT_TRUE(built.ok()) << built.error();
    app_.emplace(std::move(built).value());
  }

  host::CommandReply call(const std::string& command, const std::string& window,
                          const std::string& origin = std::string(host::APP_ORIGIN)) {
    return host::testing::call(app_->handle(), command, R"({"url":"https://example.com/"})", window, origin);
  }

  std::optional<host::App> app_;
};

std::string refusal(const std::string& command) { return "Command " + command + " not allowed by ACL"; }

TEST_F(AclWalk, GrantedCommandsPassForTheBoardAndNoteWindows) {
  for (const std::string& command : testing::expected_granted_commands()) {
    // "note-" matches the "note-*" pattern with an empty suffix.
    for (const char* window : {"main", "note-x", "note-"}) {
      host::CommandReply reply = call(command, window);
      EXPECT_EQ(reply.kind, host::CommandReply::Kind::Error);
      EXPECT_EQ(reply.text, "Command " + command + " is not supported on Linux") << window;
    }
  }
}

TEST_F(AclWalk, EveryOtherDefinedCommandIsRefused) {
  std::set<std::string> granted = testing::expected_granted_commands();
  std::map<std::string, int> refused_per_area;
  for (const std::string& command : app_->handle().context().capabilities.defined) {
    if (granted.contains(command)) continue;
    // 7 is the length of "plugin:", so "plugin:window|show" counts under "window".
    refused_per_area[command.substr(7, command.find('|') - 7)]++;
    for (const char* window : {"main", "note-x"}) EXPECT_EQ(call(command, window).text, refusal(command)) << window;
  }
  EXPECT_EQ(refused_per_area,
            (std::map<std::string, int>{
                {"app", 10}, {"dialog", 1}, {"global-shortcut", 5}, {"opener", 1}, {"webview", 14}, {"window", 43}}));
  // A command that is not defined at all gets the same refusal.
  EXPECT_EQ(call("plugin:nosuch|thing", "main").text, refusal("plugin:nosuch|thing"));
}

TEST_F(AclWalk, OtherWindowsAndOtherOriginsGetNothing) {
  for (const std::string& command : app_->handle().context().capabilities.defined) {
    // Labels must match "main" or "note-*" exactly and with the same case. An empty label is
    // refused too.
    for (const char* window : {"other", "xmain", "main-2", "note", "notes-1", "Main", ""})
      EXPECT_EQ(call(command, window).text, refusal(command)) << window;
    // Only the app origin passes. A look-alike host, an added port, an empty origin or "null" is
    // refused.
    for (const char* origin : {"null", "", "https://example.com", "quillet://localhost.evil", "quillet://localhost:1"})
      EXPECT_EQ(call(command, "main", origin).text, refusal(command)) << origin;
  }
}

}  // namespace
}  // namespace quillet
