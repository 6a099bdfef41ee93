/*
 * Tests the opener plugin inside a built App whose desktop is a FakeDesktop, which records each
 * request as text and answers at once with a preset result. Commands are sent as JSON through
 * host::testing::call. The replies and the recorded calls show which URL schemes may be launched,
 * that desktop failures reach the page as error text, and how revealing an item falls back to
 * opening its folder. They also cover argument validation and that open_path is refused by the
 * app's ACL.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "config/capabilities.h"
#include "host/plugins.h"
#include "host/testing/fixtures.h"
#include "host/testing/test_backend.h"

namespace {

using host::CommandReply;

// A desktop that records what it is asked and answers at once; no browser or file manager starts.
struct FakeDesktop {
  std::vector<std::string> calls;
  host::Result<void> launch_result;
  host::Result<void> show_result;

  // The three callbacks are, in order, launch a URI, show an item and open a folder. The folder
  // callback answers with launch_result, so a failing launch also fails the folder fallback. Each
  // callback captures this, and desktop_ is declared before app_, so the app is destroyed first.
  host::DesktopOpener opener() {
    return {[this](std::string uri, host::DesktopDone done) {
              calls.push_back("launch " + uri);
              done(launch_result);
            },
            [this](std::string path, host::DesktopDone done) {
              calls.push_back("show " + path);
              done(show_result);
            },
            [this](std::string path, host::DesktopDone done) {
              calls.push_back("folder " + path);
              done(launch_result);
            }};
  }
};

class OpenerPlugin : public ::testing::Test {
 protected:
  // The capabilities are the real app's quillet::app_capabilities, so the ACL checks here are the
  // app's own. A failed build stops at the ASSERT before app_ is set.
  void SetUp() override {
    host::AppContext context = host::testing::board_context("com.quillet.openertest");
    context.capabilities = quillet::app_capabilities();
    auto builder = host::testing::test_builder(std::make_shared<host::testing::TestBackend::Record>());
    builder.plugin(host::opener_plugin(desktop_.opener()));
    auto built = builder.args({"Quillet"}).data_dir(dir_.path()).build(std::move(context));
    ASSERT_TRUE(built.ok()) << built.error();
    app_.emplace(std::move(built).value());
  }

  CommandReply call(const std::string& command, const std::string& args, const std::string& window = "main") {
    return host::testing::call(app_->handle(), command, args, window);
  }

  FakeDesktop desktop_;
  host::testing::TempDir dir_;
  std::optional<host::App> app_;
};

TEST_F(OpenerPlugin, OpenUrlOpensAddressesOfTheScopeOnly) {
  for (const char* url :
       {"https://example.com/about?x=1", "http://example.com", "mailto:help@example.com", "tel:+123"}) {
    desktop_.calls.clear();
    // The call comes from window "note-7" rather than "main" and is still allowed; a successful
    // open answers with JSON null.
    CommandReply reply = call("plugin:opener|open_url", std::string(R"({"url":")") + url + "\"}", "note-7");
    EXPECT_EQ(reply.text, "null") << url;
    EXPECT_EQ(desktop_.calls, std::vector<std::string>{std::string("launch ") + url});
  }
  desktop_.calls.clear();
  for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "HTTPS://example.com", "ftp://x", "/etc"}) {
    CommandReply reply = call("plugin:opener|open_url", std::string(R"({"url":")") + url + "\"}");
    EXPECT_EQ(reply.kind, CommandReply::Kind::Error);
    EXPECT_EQ(reply.text, std::string("Not allowed to open url ") + url);
  }
  EXPECT_TRUE(desktop_.calls.empty());
}

TEST_F(OpenerPlugin, LaunchFailuresReachThePageAsText) {
  // The desktop's failure text is returned verbatim as the command's error.
  desktop_.launch_result = host::fail("No application is registered as handling this file");
  CommandReply reply = call("plugin:opener|open_url", R"({"url":"https://example.com"})");
  EXPECT_EQ(reply.kind, CommandReply::Kind::Error);
  EXPECT_EQ(reply.text, "No application is registered as handling this file");
}

TEST_F(OpenerPlugin, RevealShowsTheItemOrFallsBackToItsFolder) {
  std::string file = dir_.file("a note.quillet");
  { std::ofstream(file) << "PK"; }

  CommandReply reply = call("plugin:opener|reveal_item_in_dir", R"({"path":")" + file + "\"}");
  EXPECT_EQ(reply.text, "null");
  EXPECT_EQ(desktop_.calls, std::vector<std::string>{"show " + file});

  desktop_.calls.clear();
  desktop_.show_result = host::fail("The name org.freedesktop.FileManager1 was not provided by any .service files");
  // With a trailing slash, the item shown is the folder without the slash, and the fallback opens
  // that folder's parent. A failed show is not reported; the reply stays null once the folder
  // opens.
  reply = call("plugin:opener|reveal_item_in_dir", R"({"path":")" + dir_.path().string() + "/\"}");
  EXPECT_EQ(reply.text, "null");
  EXPECT_EQ(desktop_.calls,
            (std::vector<std::string>{"show " + dir_.path().string(), "folder " + dir_.path().parent_path().string()}));

  desktop_.calls.clear();
  desktop_.launch_result = host::fail("no folder handler");
  // When show and the folder fallback both fail, the page gets the folder's error.
  reply = call("plugin:opener|reveal_item_in_dir", R"({"path":")" + file + "\"}");
  EXPECT_EQ(reply.text, "no folder handler");
  EXPECT_EQ(desktop_.calls, (std::vector<std::string>{"show " + file, "folder " + dir_.path().string()}));
}

TEST_F(OpenerPlugin, RevealRefusesMissingPathsAndBadArguments) {
  struct Case {
    std::string args;
    std::string error;
  };
  const std::string missing = dir_.file("gone.quillet");
  // A missing file and an empty path both fail the existence check. A missing key and a wrong type
  // fail argument parsing with the key and command named.
  const Case cases[] = {
      {R"({"path":")" + missing + "\"}", "Path does not exist: " + missing},
      {R"({"path":""})", "Path does not exist: "},
      {"{}", "invalid args `path` for command `plugin:opener|reveal_item_in_dir`: missing required key"},
      {R"({"path":["/"]})", "invalid args `path` for command `plugin:opener|reveal_item_in_dir`: expected a string"},
  };
  for (const Case& c : cases) EXPECT_EQ(call("plugin:opener|reveal_item_in_dir", c.args).text, c.error) << c.args;
  EXPECT_TRUE(desktop_.calls.empty());
}

TEST_F(OpenerPlugin, OpenPathStaysRefused) {
  // open_path is not granted by the app's capabilities, so the ACL refuses it before any desktop
  // call.
  EXPECT_EQ(call("plugin:opener|open_path", R"({"path":"/etc/passwd"})").text,
            "Command plugin:opener|open_path not allowed by ACL");
  EXPECT_TRUE(desktop_.calls.empty());
}

}  // namespace
