/*
 * Tests dispatch_command and the whole command path, driven through host::testing::call and
 * call_raw on a test app. The tests pin exact-name matching and how commands with and without
 * arguments treat their payload. They also cover the three reply kinds (bytes, JSON and error) and
 * how invalid UTF-8 and wide integers in stored notes are handled. The stored-note tests build the
 * app over a temporary data directory and then read the files written there.
 */
#include "commands/dispatch.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/testing/test_backend.h"
#include "support/test_app.h"

namespace quillet {
namespace {

using host::CommandReply;
using host::testing::call;
using host::testing::call_raw;

TEST(DispatchTest, NamesMatchByteForByte) {
  auto test = testing::make_test_app();
  // Each name differs from a real command by case, a trailing space or newline, or a missing
  // character.
  for (std::string name : {"Take_pending_open", "take_pending_open ", "takepending_open", "read_file_bytes\n",
                           "READ_FILE_BYTES", "write_file_byte"}) {
    SCOPED_TRACE(name);
    host::CommandRequest request;
    request.command = name;
    request.handle = test->handle;
    int replies = 0;
    // Replies are counted so the test can show that an unknown name is declined without any reply
    // being sent.
    request.reply = [&](CommandReply) { ++replies; };
    EXPECT_FALSE(dispatch_command(request));
    EXPECT_EQ(replies, 0);

    // The full call path answers the same unknown name with a "not found" error.
    CommandReply reply = call(test->handle, name, "{}");
    EXPECT_EQ(reply.kind, CommandReply::Kind::Error);
    EXPECT_EQ(reply.text, "Command " + name + " not found");
  }
}

TEST(DispatchTest, CommandWithoutArgumentsNeverLooksAtItsPayload) {
  auto test = testing::make_test_app();
  // Two paths are queued, one containing quotes, to check that the reply escapes them as JSON
  // strings.
  test->handle.get_state<PendingOpen>().append({"/a/x.quillet", "/b/\"y\".quillet"});
  // The payload is raw bytes that are not JSON; a command without arguments replies without
  // reading them.
  CommandReply reply = call_raw(test->handle, "take_pending_open", {1, 2, 3}, {});
  EXPECT_EQ(reply.kind, CommandReply::Kind::Json);
  EXPECT_EQ(reply.text, R"(["/a/x.quillet","/b/\"y\".quillet"])");

  // The first take emptied the queue, so the second returns [] whatever its payload holds.
  reply = call(test->handle, "take_pending_open", R"({"unexpected": 1})");
  EXPECT_EQ(reply.kind, CommandReply::Kind::Json);
  EXPECT_EQ(reply.text, "[]");
}

TEST(DispatchTest, RawBytesWhereArgumentsAreExpectedIsAnInvalidArgument) {
  auto test = testing::make_test_app();
  // read_file_bytes needs a path argument, so raw bytes are refused with the error for the path
  // key.
  CommandReply reply = call_raw(test->handle, "read_file_bytes", {'{', '}'}, {});
  EXPECT_EQ(reply.kind, CommandReply::Kind::Error);
  EXPECT_TRUE(reply.text.starts_with("invalid args `path` for command `read_file_bytes`: ")) << reply.text;
}

TEST(DispatchTest, RepliesCarryBytesNullOrTheBodysErrorUnchanged) {
  auto test = testing::make_test_app();
  testing::TempDir dir;
  std::string path = dir.file("n.quillet");
  // The string is built from an explicit length so the NUL byte is written instead of ending the
  // string.
  std::ofstream(path, std::ios::binary) << std::string("PK\0\x01", 4);

  // The extra key is ignored, and the reply carries the file's bytes unchanged.
  CommandReply bytes = call(test->handle, "read_file_bytes", R"({"path": ")" + path + R"(", "extra": true})");
  ASSERT_EQ(bytes.kind, CommandReply::Kind::Bytes) << bytes.text;
  EXPECT_EQ(bytes.bytes, (host::Bytes{'P', 'K', 0, 1}));

  // write_file_bytes takes its body as raw bytes with the path in the "x-path" header, and it
  // replies with JSON null.
  CommandReply null = call_raw(test->handle, "write_file_bytes", {7}, {{"x-path", path}});
  EXPECT_EQ(null.kind, CommandReply::Kind::Json);
  EXPECT_EQ(null.text, "null");

  std::string missing = dir.file("missing.quillet");
  CommandReply failed = call(test->handle, "read_file_bytes", R"({"path": ")" + missing + R"("})");
  EXPECT_EQ(failed.kind, CommandReply::Kind::Error);
  // An error from the command body reaches the caller as its text, unchanged.
  EXPECT_EQ(failed.text, "Could not read " + missing + ": No such file or directory");
}

TEST(DispatchTest, MissingOrMistypedPathNamesTheKey) {
  auto test = testing::make_test_app();
  for (std::string args : {"{}", R"({"path": 5})", R"({"path": null})", "[\"/x\"]"}) {
    SCOPED_TRACE(args);
    CommandReply reply = call(test->handle, "read_file_bytes", args);
    EXPECT_EQ(reply.kind, CommandReply::Kind::Error);
    EXPECT_TRUE(reply.text.starts_with("invalid args `path` for command `read_file_bytes`: ")) << reply.text;
  }
}

// A source no page can be told about is refused before anything is stored: "notes-changed" carries it.
TEST(DispatchTest, SaveNoteRefusesASourceThatIsNotUtf8) {
  testing::TempDir dir;
  auto test =
      testing::make_test_app({"/usr/bin/Quillet"}, host::testing::board_context("com.quillet.test"), dir.path());
  // One source uses a JSON escape and the other puts raw bytes in the string; both are refused as
  // not valid UTF-8.
  for (std::string source : {R"("\udc00")", "\"w\xED\xA0\x80\""}) {
    SCOPED_TRACE(source);
    CommandReply reply = call(test->handle, "save_note", R"({"note": {"id": "a"}, "source": )" + source + "}");
    EXPECT_EQ(reply.kind, CommandReply::Kind::Error);
    EXPECT_EQ(reply.text, "invalid args `source` for command `save_note`: text that is not valid UTF-8");
  }
  EXPECT_TRUE(test->record->events.empty());
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "notes.json"));
}

TEST(DispatchTest, IntegersTooWideFor64BitsAreStoredDigitForDigit) {
  testing::TempDir dir;
  auto test =
      testing::make_test_app({"/usr/bin/Quillet"}, host::testing::board_context("com.quillet.test"), dir.path());
  // The first two numbers are above the largest unsigned 64-bit value and the third is below the
  // smallest signed one. 1.5 and -7 are ordinary numbers.
  const std::string numbers = "[100000000000000000000,18446744073709552000,-9223372036854775809,1.5,-7]";
  ASSERT_EQ(call(test->handle, "save_note", R"({"note": {"id": "n", "v": )" + numbers + "}}").text, "null");
  ASSERT_EQ(call(test->handle, "set_layout_entry", R"({"id": "n", "entry": )" + numbers + "}").text, "null");
  EXPECT_EQ(call(test->handle, "list_notes", "{}").text, R"([{"id":"n","v":)" + numbers + "}]");
  EXPECT_EQ(call(test->handle, "get_layout", "{}").text, R"({"n":)" + numbers + "}");
  std::ifstream notes(dir.path() / "notes.json");
  std::string text((std::istreambuf_iterator<char>(notes)), std::istreambuf_iterator<char>());
  // The file on disk is checked as well as the replies, so the digits must survive storage too.
  for (std::string number : {"100000000000000000000,", "18446744073709552000,", "-9223372036854775809,"})
    EXPECT_NE(text.find(number), std::string::npos) << text;
}

}  // namespace
}  // namespace quillet
