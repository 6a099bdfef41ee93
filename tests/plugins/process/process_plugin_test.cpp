/*
 * Tests the process plugin's exit and restart commands against the in-memory TestBackend, whose
 * Record shows the exit code set and the number of restarts. make_host builds a fresh App for each
 * case, granting only these two commands to window "main". The exit cases show how a missing or
 * null code defaults to 0 and which code values are refused.
 */
#include <gtest/gtest.h>

#include "host/plugins.h"
#include "host/testing/test_backend.h"

namespace {

using host::CommandReply;
using host::testing::TestBackend;

// Bundles the Record with the App so a test can read what the backend recorded after a command.
struct Host {
  std::shared_ptr<TestBackend::Record> record = std::make_shared<TestBackend::Record>();
  host::App app;
};

// Builds an App with only exit and restart granted for "main". It throws on a failed build because
// it returns by value and cannot report an error otherwise.
Host make_host() {
  auto record = std::make_shared<TestBackend::Record>();
  host::AppContext context;
  context.identity.identifier = "com.quillet.processtest";
  context.capabilities.window_patterns = {"main"};
  context.capabilities.granted = {"plugin:process|exit", "plugin:process|restart"};
  auto builder = host::testing::test_builder(record);
  builder.plugin(host::process_plugin());
  host::Result<host::App> app = builder.build(std::move(context));
  if (!app) throw std::runtime_error(app.error());
  return {record, std::move(app.value())};
}

struct ExitCase {
  const char* args;
  std::optional<int> code;  // none: refused
};

TEST(ProcessPlugin, ExitEndsTheLoopWithTheGivenCode) {
  // An empty body, {} and a null code all mean 0. A string, a fraction and 2147483648 (one past
  // the largest 32-bit int) are refused.
  const ExitCase cases[] = {
      {"", 0},
      {"{}", 0},
      {R"({"code":null})", 0},
      {R"({"code":3})", 3},
      {R"({"code":-1})", -1},
      {R"({"code":"3"})", std::nullopt},
      {R"({"code":1.5})", std::nullopt},
      {R"({"code":2147483648})", std::nullopt},
  };
  // A fresh host per case, since a successful exit ends that app's loop and sets its exit code.
  for (const ExitCase& c : cases) {
    Host h = make_host();
    CommandReply reply = host::testing::call(h.app.handle(), "plugin:process|exit", c.args);
    if (c.code) {
      EXPECT_EQ(reply.kind, CommandReply::Kind::Json) << c.args << ": " << reply.text;
      EXPECT_EQ(reply.text, "null") << c.args;
      EXPECT_EQ(h.record->exit_code, c.code) << c.args;
    } else {
      EXPECT_EQ(reply.kind, CommandReply::Kind::Error) << c.args;
      EXPECT_EQ(reply.text, "invalid args `code` for command `plugin:process|exit`: expected a 32-bit integer")
          << c.args;
      EXPECT_FALSE(h.record->exit_code.has_value()) << c.args;
    }
  }
}

TEST(ProcessPlugin, ExitRefusesARawBody) {
  Host h = make_host();
  // Raw bytes are not parsed as arguments, so the code cannot be read and the backend never
  // records an exit.
  CommandReply reply = host::testing::call_raw(h.app.handle(), "plugin:process|exit", {1, 2}, {});
  EXPECT_EQ(reply.kind, CommandReply::Kind::Error);
  EXPECT_EQ(reply.text, "invalid args `code` for command `plugin:process|exit`: expected a JSON value, got raw bytes");
  EXPECT_FALSE(h.record->exit_code.has_value());
}

// Restart only counts a restart on the backend; it does not set an exit code.
TEST(ProcessPlugin, RestartAsksTheHostToRestart) {
  Host h = make_host();
  CommandReply reply = host::testing::call(h.app.handle(), "plugin:process|restart", "");
  EXPECT_EQ(reply.kind, CommandReply::Kind::Json);
  EXPECT_EQ(reply.text, "null");
  EXPECT_EQ(h.record->restarts, 1);
  EXPECT_FALSE(h.record->exit_code.has_value());
}

}  // namespace
