/*
 * Tests how an app builder sets up plugins and managed state, the order of the ready sequence when
 * an app runs, how commands are routed through the capability set, and which window labels are
 * accepted. Each test builds an app with host::testing::test_builder over a shared TestBackend
 * record and then reaches it through a HostHandle. TracePlugin appends to a vector the test owns,
 * so the order of plugin callbacks can be compared as a whole list.
 */
#include "host/app.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "host/testing/fixtures.h"
#include "host/testing/test_backend.h"

namespace {

using host::testing::call;

// A plugin that logs what happens to it into a shared trace.
class TracePlugin : public host::Plugin {
 public:
  // The trace is held by reference, so the vector passed in must outlive the plugin and any app
  // built with it.
  TracePlugin(std::string name, std::vector<std::string>& trace, bool end = false)
      : name_(std::move(name)), trace_(trace), end_(end) {}
  std::string_view name() const override { return name_; }
  host::Result<host::BuildStep> setup(host::BuildContext&) override {
    trace_.push_back("setup " + name_);
    // A plugin built with end set returns BuildStep::end(0). The first test shows that later
    // plugins are then not set up, and the app reports ended() as 0.
    return end_ ? host::BuildStep::end(0) : host::BuildStep::proceed();
  }
  void add_commands(host::FrameworkCommands& commands) override {
    // Registers one command per plugin in the plugin:<name>|ping form, which the dispatch test
    // sends through the capability set; its reply is the JSON number 1.
    commands["plugin:" + name_ + "|ping"] = [](host::CommandRequest& r) { r.reply(host::CommandReply::json("1")); };
  }
  void on_ready(const host::HostHandle&) override { trace_.push_back("ready " + name_); }

 private:
  std::string name_;
  std::vector<std::string>& trace_;
  bool end_;
};

// Grants plugin:a|ping and a command that no plugin registers, only to windows labelled main, so
// the dispatch test can tell an ACL refusal apart from a missing command.
host::AppContext context_with_main() {
  host::AppContext context = host::testing::board_context("com.example.test");
  context.capabilities.window_patterns = {"main"};
  context.capabilities.granted = {"plugin:a|ping", "plugin:missing|x"};
  return context;
}

TEST(AppBuilder, SetsUpPluginsInOrderAndStopsWhenOneEndsTheProcess) {
  std::vector<std::string> trace;
  auto record = std::make_shared<host::testing::TestBackend::Record>();
  host::AppBuilder builder = host::testing::test_builder(record);
  builder.plugin(std::make_unique<TracePlugin>("a", trace))
      .plugin(std::make_unique<TracePlugin>("b", trace, true))
      .plugin(std::make_unique<TracePlugin>("c", trace));
  // Plugin b ends setup, so c is never set up and no plugin reaches on_ready, which is why the
  // trace holds only two setup lines.
  auto app = builder.args({"prog"}).build(context_with_main());
  ASSERT_TRUE(app.ok());
  EXPECT_EQ(app.value().ended(), 0);
  EXPECT_EQ(trace, (std::vector<std::string>{"setup a", "setup b"}));
  // run on an ended app returns the ended code without calling the event callback; the callback
  // fails the test if it is ever called.
  EXPECT_EQ(app.value().run([](auto&, auto&) { FAIL() << "no run events after an ended build"; }), 0);
}

TEST(AppBuilder, RefusesAStateTypeManagedTwice) {
  auto builder = host::testing::test_builder(std::make_shared<host::testing::TestBackend::Record>());
  // Managing int twice is accepted while chaining and only fails when build is called.
  builder.manage_state<int>(1).manage_state<int>(2);
  EXPECT_FALSE(builder.build(context_with_main()).ok());
}

TEST(App, ReadySequenceCreatesWindowsThenPluginsThenSetupThenReadyEvent) {
  std::vector<std::string> trace;
  auto record = std::make_shared<host::testing::TestBackend::Record>();
  auto builder = host::testing::test_builder(record);
  // The setup step runs after the plugins' on_ready and can already see the main window created
  // from the context and the int state managed here.
  builder.plugin(std::make_unique<TracePlugin>("a", trace)).manage_state<int>(7).setup([&](const host::HostHandle& h) {
    trace.push_back("setup step, main window: " + std::to_string(h.get_window("main").has_value()) +
                    ", state: " + std::to_string(h.get_state<int>()));
    return host::Result<void>();
  });
  auto app = builder.args({"prog", "x"}).build(context_with_main());
  ASSERT_TRUE(app.ok());
  host::HostHandle handle = app.value().handle();
  int code = app.value().run([&](const host::HostHandle&, const host::RunEvent& event) {
    if (std::holds_alternative<host::ReadyEvent>(event)) {
      trace.push_back("ready event");
      // The detached thread holds its own copy of the handle; exit from it makes run deliver an
      // ExitEvent and return the code 3 that was passed.
      std::thread([handle] { handle.exit(3); }).detach();  // exits from another thread
    } else if (std::holds_alternative<host::ExitEvent>(event)) {
      trace.push_back("exit event");
    }
  });
  EXPECT_EQ(code, 3);
  EXPECT_EQ(trace, (std::vector<std::string>{"setup a", "ready a", "setup step, main window: 1, state: 7",
                                             "ready event", "exit event"}));
  // Arguments given to args are kept in order, including the program name.
  EXPECT_EQ(handle.launch_args(), (std::vector<std::string>{"prog", "x"}));
}

TEST(Dispatch, RoutesPluginCommandsThroughTheCapabilitySetAndTheRestToTheApp) {
  std::vector<std::string> trace;
  auto builder = host::testing::test_builder(std::make_shared<host::testing::TestBackend::Record>());
  // Returning false passes the command on, and the dispatcher then answers not found; names are
  // compared case-sensitively, as the Mine row shows.
  builder.plugin(std::make_unique<TracePlugin>("a", trace)).invoke_handler([](host::CommandRequest& r) {
    if (r.command != "mine") return false;
    r.reply(host::CommandReply::json("\"handled\""));
    return true;
  });
  auto app = builder.build(context_with_main());
  ASSERT_TRUE(app.ok());
  host::HostHandle h = app.value().handle();

  struct Case {
    const char* command;
    const char* window;
    host::CommandReply::Kind kind;
    const char* text;
  };
  using K = host::CommandReply::Kind;
  // Each row traces one route: app commands skip the ACL, plugin commands need both a granted name
  // and a window matching window_patterns, and a granted name that no plugin registered passes the
  // ACL but is then reported as not found.
  const Case cases[] = {
      {"mine", "main", K::Json, "\"handled\""},
      {"mine", "stranger", K::Json, "\"handled\""},  // app commands are outside the capability set
      {"Mine", "main", K::Error, "Command Mine not found"},
      {"plugin:a|ping", "main", K::Json, "1"},
      {"plugin:a|ping", "note-1", K::Error, "Command plugin:a|ping not allowed by ACL"},
      {"plugin:b|ping", "main", K::Error, "Command plugin:b|ping not allowed by ACL"},
      {"plugin:missing|x", "main", K::Error, "Command plugin:missing|x not found"},
  };
  for (const Case& c : cases) {
    // call sends an empty JSON object as arguments, together with the window label the request
    // appears to come from.
    host::CommandReply reply = call(h, c.command, "{}", c.window);
    EXPECT_EQ(reply.kind, c.kind) << c.command << " from " << c.window;
    EXPECT_EQ(reply.text, c.text) << c.command << " from " << c.window;
  }
}

}  // namespace

namespace {

TEST(BuildWindow, AcceptsOnlyUniqueLabelsOfLettersDigitsAndFourMarks) {
  auto record = std::make_shared<host::testing::TestBackend::Record>();
  auto app = host::testing::test_builder(record).args({"prog"}).build(context_with_main());
  ASSERT_TRUE(app.ok());
  host::HostHandle handle = app.value().handle();
  // Besides letters and decimal digits, only hyphen, slash, colon and underscore are accepted. A
  // space, a dot, an empty label, invalid bytes and a numeric character that is not a decimal
  // digit are all refused.
  const std::pair<std::string, bool> cases[] = {
      {"note-n18a3f", true},
      {"a/b:c_d", true},
      {"note-\xC3\xA9t\xC3\xA9", true},
      {"note-\xD9\xA3", true},
      {"note-a b", false},
      {"note-a.b", false},
      {"", false},
      {"note-\xFF", false},
      {"note-\xC2\xB2", false},  // superscript two: a number, not a decimal digit
  };
  for (const auto& [label, valid] : cases) {
    host::Result<host::Window> built = handle.build_window(label, "index.html?note=x", host::WindowOptions{});
    EXPECT_EQ(built.ok(), valid) << label;
  }
  // A label that was already built is refused the second time.
  host::Result<host::Window> again = handle.build_window("note-n18a3f", "index.html", host::WindowOptions{});
  EXPECT_FALSE(again.ok());
  // Only the four accepted labels reached the backend; the refused ones and the duplicate built
  // nothing there.
  ASSERT_EQ(record->built.size(), 4u);
  EXPECT_EQ(record->built[0].url, "index.html?note=x");
}

}  // namespace
