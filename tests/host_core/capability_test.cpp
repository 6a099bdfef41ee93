/*
 * Tests the glob matcher, the capability set's grant check, and how dispatch applies the ACL, the
 * opener's URL scope and the page origin before a framework command runs. ScopedApp builds one app
 * whose capability grants a stubbed opener, a defined but unimplemented command and an undefined
 * one. The stub counts its runs in a shared int, so each test can check that a refused call never
 * reached it.
 */
#include <gtest/gtest.h>

#include "host/app.h"
#include "host/app_context.h"
#include "host/testing/fixtures.h"
#include "host/testing/test_backend.h"

namespace {

TEST(GlobMatch, StarMatchesAnyRun) {
  struct Case {
    const char* pattern;
    const char* text;
    bool match;
  };
  // Only * is special, and it matches any run of characters, including an empty one. The pattern
  // a*b*c fails against aXbYb because no c follows the last b.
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
  // allows needs both a window label matching some pattern and the exact command in granted;
  // set_position differs only in its command, and it is refused.
  set.granted = {"plugin:window|set_size"};
  EXPECT_TRUE(set.allows("main", "plugin:window|set_size"));
  EXPECT_TRUE(set.allows("note-n1", "plugin:window|set_size"));
  EXPECT_FALSE(set.allows("other", "plugin:window|set_size"));
  EXPECT_FALSE(set.allows("main", "plugin:window|set_position"));
}

}  // namespace

namespace {

// An app whose capability grants an implemented opener, an unimplemented defined command and an
// undefined one; `opened` counts the runs of open_url.
struct ScopedApp {
  // Held in an optional because the App only exists once the constructor body has built it.
  std::optional<host::App> app;
  // Shared with the stub's command lambda, so the count outlives the plugin being moved into the
  // builder.
  std::shared_ptr<int> opened = std::make_shared<int>(0);

  ScopedApp() {
    host::AppContext context = host::testing::board_context("com.example.scope");
    context.capabilities.window_patterns = {"main"};
    context.capabilities.granted = {"plugin:opener|open_url", "plugin:tray|new", "plugin:made|up"};
    // plugin:made|up is granted but not listed in defined, which makes its reply not found rather
    // than not supported.
    context.capabilities.defined = {"plugin:opener|open_url", "plugin:tray|new"};
    // Scope entries are globs of the same kind, so only mailto and https URLs may be opened.
    context.capabilities.opener_url_scope = {"mailto:*", "https://*"};
    auto builder = host::testing::test_builder(std::make_shared<host::testing::TestBackend::Record>());
    builder.plugin(std::make_unique<OpenerStub>(opened));
    auto built = builder.build(std::move(context));
    EXPECT_TRUE(built.ok());
    app.emplace(std::move(built).value());
  }

  class OpenerStub : public host::Plugin {
   public:
    explicit OpenerStub(std::shared_ptr<int> opened) : opened_(std::move(opened)) {}
    std::string_view name() const override { return "opener"; }
    void add_commands(host::FrameworkCommands& commands) override {
      // The lambda captures its own copy of the shared pointer, so the counter stays alive as long
      // as the registered command does.
      commands["plugin:opener|open_url"] = [opened = opened_](host::CommandRequest& r) {
        ++*opened;
        r.reply(host::CommandReply::null());
      };
    }

   private:
    std::shared_ptr<int> opened_;
  };
};

TEST(Dispatch, OpenUrlRunsOnlyInsideTheOpenerScope) {
  ScopedApp s;
  struct Case {
    const char* args;
    const char* error;  // none: opened
  };
  // The scope is matched against the url string exactly as given, so a leading space or an empty
  // url fails the https pattern. A missing url, including an empty argument text, and a url that
  // is not a string are rejected with an argument error before the scope is checked.
  const Case cases[] = {
      {R"({"url":"https://example.com/a?b"})", nullptr},
      {R"({"url":"mailto:me@example.com"})", nullptr},
      {R"({"url":"http://example.com/"})", "Not allowed to open url http://example.com/"},
      {R"({"url":"file:///etc/passwd"})", "Not allowed to open url file:///etc/passwd"},
      {R"({"url":" https://example.com"})", "Not allowed to open url  https://example.com"},
      {R"({"url":""})", "Not allowed to open url "},
      {R"({})", "invalid args `url` for command `plugin:opener|open_url`: missing required key"},
      {"", "invalid args `url` for command `plugin:opener|open_url`: missing required key"},
      {R"({"url":7})", "invalid args `url` for command `plugin:opener|open_url`: expected a string"},
  };
  int expected_opens = 0;
  for (const Case& c : cases) {
    host::CommandReply reply = host::testing::call(s.app->handle(), "plugin:opener|open_url", c.args);
    if (c.error == nullptr) {
      ++expected_opens;
      EXPECT_EQ(reply.text, "null") << c.args;
    } else {
      EXPECT_EQ(reply.kind, host::CommandReply::Kind::Error) << c.args;
      EXPECT_EQ(reply.text, c.error) << c.args;
    }
    // Checked after every case, so a refused call that still ran the opener is caught at its own
    // row.
    EXPECT_EQ(*s.opened, expected_opens) << c.args;
  }
  // The ACL comes before the scope.
  EXPECT_EQ(host::testing::call(s.app->handle(), "plugin:opener|open_url", R"({"url":"file:///x"})", "other").text,
            "Command plugin:opener|open_url not allowed by ACL");
}

TEST(Dispatch, GrantedCommandsWithoutAnImplementationSaySo) {
  ScopedApp s;
  // A command listed in defined with no registered handler is answered as unsupported on Linux;
  // one outside defined is answered as not found.
  EXPECT_EQ(host::testing::call(s.app->handle(), "plugin:tray|new", "{}").text,
            "Command plugin:tray|new is not supported on Linux");
  EXPECT_EQ(host::testing::call(s.app->handle(), "plugin:made|up", "{}").text, "Command plugin:made|up not found");
}

TEST(Dispatch, OnlyPagesOfTheAppOriginReachFrameworkCommands) {
  ScopedApp s;
  const std::string args = R"({"url":"https://example.com/"})";
  // The fifth argument is the page origin. Only the exact lower-case app origin with no trailing
  // slash passes.
  EXPECT_EQ(host::testing::call(s.app->handle(), "plugin:opener|open_url", args, "main", "quillet://localhost").text,
            "null");
  // Each differing origin is treated as an ACL refusal, even though the call comes from the main
  // window.
  for (const char* origin : {"null", "", "https://example.com", "QUILLET://localhost", "quillet://localhost/"}) {
    EXPECT_EQ(host::testing::call(s.app->handle(), "plugin:opener|open_url", args, "main", origin).text,
              "Command plugin:opener|open_url not allowed by ACL")
        << origin;
  }
  // Only the one call from the app origin ran the opener.
  EXPECT_EQ(*s.opened, 1);
}

}  // namespace
