/*
 * Tests the pieces that turn web view requests into command calls and turn replies back into
 * responses. It covers the command name taken from the IPC path, the content-type check, app URLs
 * and navigation rules, the status and body for each reply kind, and the script that dispatches an
 * event to the page.
 */
#include "ipc_codec.h"

#include <gtest/gtest.h>

namespace host::gtk {
namespace {

TEST(IpcPath, CommandIsTheDecodedPathWithoutItsSlash) {
  EXPECT_EQ(command_from_ipc_path("/read_file_bytes"), "read_file_bytes");
  // The path is percent-decoded, so the escaped colon and bar give back the plugin command form.
  EXPECT_EQ(command_from_ipc_path("/plugin%3Awindow%7Cset_size"), "plugin:window|set_size");
}

TEST(ContentType, JsonWhenAbsentOrApplicationJson) {
  EXPECT_TRUE(is_json_content_type(""));
  EXPECT_TRUE(is_json_content_type("application/json"));
  // Letter case and a charset parameter do not matter, and an absent type counts as JSON.
  EXPECT_TRUE(is_json_content_type("Application/JSON; charset=utf-8"));
  EXPECT_FALSE(is_json_content_type("application/octet-stream"));
  EXPECT_FALSE(is_json_content_type("text/plain"));
}

TEST(AppUrl, RelativeAddressesLiveUnderTheAppOrigin) {
  EXPECT_EQ(app_url("index.html?note=a b"), "quillet://localhost/index.html?note=a b");
  EXPECT_EQ(app_url("/index.html"), "quillet://localhost/index.html");
  EXPECT_TRUE(is_app_url("quillet://localhost/index.html"));
  EXPECT_TRUE(is_app_url("quillet://localhost"));
  // The host must end right after localhost, so a longer host name that merely starts with it is
  // refused.
  EXPECT_FALSE(is_app_url("quillet://localhost.evil/index.html"));
  EXPECT_FALSE(is_app_url("https://localhost/"));
}

TEST(Navigation, OnlyAppPagesAndInertFrameDocuments) {
  // Besides app pages, only inert about and data documents are allowed. Another host under the app
  // scheme and the IPC scheme are both refused.
  for (std::string_view uri :
       {"quillet://localhost/index.html?note=a", "about:blank", "about:srcdoc", "data:text/html,x"})
    EXPECT_TRUE(navigation_allowed(uri)) << uri;
  for (std::string_view uri :
       {"https://example.com/", "file:///etc/passwd", "quillet://other/index.html", "ipc://localhost/x"})
    EXPECT_FALSE(navigation_allowed(uri)) << uri;
}

TEST(IpcAnswer, RepliesMapToStatusTypeAndBody) {
  IpcAnswer json = ipc_answer(CommandReply::json("[1]"));
  EXPECT_EQ(json.status, 200u);
  EXPECT_EQ(json.content_type, "application/json");
  EXPECT_EQ(json.body_view(), "[1]");

  IpcAnswer bytes = ipc_answer(CommandReply::raw({0, 255}));
  EXPECT_EQ(bytes.status, 200u);
  EXPECT_EQ(bytes.content_type, "application/octet-stream");
  EXPECT_EQ(bytes.body_view(), std::string_view("\0\xff", 2));

  IpcAnswer error = ipc_answer(CommandReply::error("Could not read \"x\""));
  EXPECT_EQ(error.status, 400u);
  // An error reply gets status 400, with its message as a JSON string and its quotes escaped.
  EXPECT_EQ(error.body_view(), R"("Could not read \"x\"")");
}

TEST(EventScript, PassesNameAsStringAndPayloadAsJson) {
  // The name is written as a JSON string, and the payload is inserted as given.
  EXPECT_EQ(event_dispatch_script("app-open-path", R"(["/a"])"),
            R"(window.hostBridge.__dispatch("app-open-path",["/a"]);)");
}

}  // namespace
}  // namespace host::gtk
