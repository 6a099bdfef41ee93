/*
 * Drives the note store through its commands on a fresh test app per test, checking reply text,
 * the exact bytes of notes.json and layout.json, temporary files left by a failed replace, window
 * operations and notes-changed events. SetUp builds the app over a temporary directory; helpers
 * send a command and expect a JSON or error reply, read and write files byte for byte, and collect
 * event payloads. Cases cover missing, malformed and odd-shaped files, the save and delete rules
 * for ids, layout entries of any type, numbers beyond a double's range, argument checks and
 * nesting limits.
 */
#include "store/note_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "host/testing/test_backend.h"
#include "store/note_files.h"
#include "support/test_app.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;
using host::CommandReply;

// Returns nullopt when the file cannot be opened, so a test can compare the result with expected
// text and also with a missing file.
std::optional<std::string> contents(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Binary mode keeps the bytes exactly, and the temporary stream replaces any existing file and
// closes at the end of the statement.
void put(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

class NoteStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test gets its own app over a new temporary directory, so files and recorded events
    // never carry over between tests.
    test_ = testing::make_test_app({"/usr/bin/Quillet"}, host::testing::board_context("com.quillet.test"), data_);
  }

  CommandReply call(const std::string& command, const std::string& args = "{}") {
    return host::testing::call(test_->handle, command, args);
  }
  // The reply text of a command that must succeed.
  std::string ok(const std::string& command, const std::string& args = "{}") {
    CommandReply reply = call(command, args);
    // The message names the command, its arguments and the reply; the text is returned either way
    // so the test's later checks still run.
    EXPECT_EQ(reply.kind, CommandReply::Kind::Json) << command << " " << args << ": " << reply.text;
    return reply.text;
  }
  std::string error(const std::string& command, const std::string& args = "{}") {
    CommandReply reply = call(command, args);
    EXPECT_EQ(reply.kind, CommandReply::Kind::Error) << command << " " << args << ": " << reply.text;
    return reply.text;
  }
  // Tests that put files before any command call this first, since put does not create missing
  // folders.
  void make_data_dir() { fs::create_directories(data_); }

  // Payloads of every "notes-changed" sent so far.
  std::vector<std::string> changes() const {
    std::vector<std::string> payloads;
    for (const auto& event : test_->record->events) {
      // Every recorded event, not only notes-changed, must be a broadcast with no target window.
      EXPECT_FALSE(event.target.has_value());
      if (event.event == "notes-changed") payloads.push_back(event.payload_json);
    }
    return payloads;
  }

  testing::TempDir dir_;
  // The folder sits two levels below the temporary directory, so a test can block its creation by
  // putting a file at "deep".
  fs::path data_ = dir_.path() / "deep" / "com.quillet.test";
  fs::path notes_ = data_ / "notes.json";
  fs::path layout_ = data_ / "layout.json";
  std::unique_ptr<testing::TestApp> test_;
};

// The file text of a NotesDocument holding these element lines (already indented).
std::string notes_text(const std::string& elements) {
  // "notes" comes before "version" because the pretty form sorts names, and elements sit four
  // spaces in, inside the two-space indent of the array.
  return "{\n  \"notes\": [\n" + elements + "\n  ],\n  \"version\": 1\n}";
}

TEST_F(NoteStoreTest, WithoutFilesListAndLayoutAreEmptyAndNothingIsWritten) {
  // With no files, the list is empty, a missing note is null and the layout is an empty map.
  EXPECT_EQ(ok("list_notes"), "[]");
  EXPECT_EQ(ok("get_note", R"({"id": "a"})"), "null");
  EXPECT_EQ(ok("get_layout"), "{}");
  // The first command creates the data folder but writes neither file.
  EXPECT_TRUE(fs::is_directory(data_));
  EXPECT_FALSE(fs::exists(notes_));
  EXPECT_FALSE(fs::exists(layout_));
}

TEST_F(NoteStoreTest, UnreadableOrInvalidNotesFileFailsEveryNoteCommandAndStaysUnchanged) {
  struct Case {
    std::string bytes;
    std::string error;
  };
  // Each case pairs file bytes with the error every note command must report; an invalid UTF-8
  // byte is reported without a position.
  const Case cases[] = {
      {"{\"notes\": [{\"id\": \"a\"},]}", "Invalid value at line 1 column 24"},
      {"", "The document is empty at line 1 column 1"},
      // Numbers of any size are read, but not malformed ones.
      {"{\"notes\": [-x]}", "Invalid value at line 1 column 13"},
      {"{\"notes\": [1.e5]}", "Miss fraction part in number at line 1 column 14"},
      {"{\"notes\": [1" + std::string(400, '0') + "E+]}", "Miss exponent in number at line 1 column 415"},
      {"{\"notes\": [{\"id\": \"a\xff\"}]}", "the file's content is not valid UTF-8"},
      // An escape that is half of a surrogate pair stands for no character.
      {"{\"notes\": [\"\\udc00\"]}", "The surrogate pair in string is invalid at line 1 column 20"},
      // 129 levels: the pretty form's indent grows with the square of the depth.
      {"{\"notes\": [" + std::string(127, '[') + std::string(127, ']') + "]}",
       "recursion limit exceeded at line 1 column 139"},
  };
  // The folder must exist for put to write the notes file.
  make_data_dir();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    put(notes_, c.bytes);
    EXPECT_EQ(error("list_notes"), c.error);
    EXPECT_EQ(error("get_note", R"({"id": "a"})"), c.error);
    // Save and delete read the file before writing, so they stop with the same read error and
    // nothing is written.
    EXPECT_EQ(error("save_note", R"({"note": {"id": "b"}, "source": "s"})"), c.error);
    EXPECT_EQ(error("delete_note", R"({"id": "a"})"), c.error);
    // The note is checked before the file is read.
    EXPECT_EQ(error("save_note", R"({"note": {"id": 1}})"), "note has no id");
    // The file keeps its bytes and no temporary file is left after any of these failures.
    EXPECT_EQ(contents(notes_), c.bytes);
    EXPECT_FALSE(fs::exists(data_ / "notes.json.tmp"));
  }
  // No failed command sends notes-changed.
  EXPECT_TRUE(changes().empty());
}

TEST_F(NoteStoreTest, NotesFileThatCannotBeReadIsAnError) {
  // A folder with something inside at the notes path makes reading fail with the system's message,
  // and the store leaves the folder as it is.
  fs::create_directories(notes_ / "inside");
  EXPECT_EQ(error("list_notes"), "Is a directory");
  EXPECT_EQ(error("get_note", R"({"id": "a"})"), "Is a directory");
  EXPECT_EQ(error("save_note", R"({"note": {"id": "a"}})"), "Is a directory");
  EXPECT_TRUE(fs::is_directory(notes_ / "inside"));
  EXPECT_TRUE(changes().empty());
}

TEST_F(NoteStoreTest, OtherShapesReadAsEmptyAndTheNextSaveKeepsOnlyThatNote) {
  make_data_dir();
  // Any valid JSON without a notes array reads as an empty list, and the next save writes a new
  // document holding only that note and version 1.
  for (std::string shape : {R"({"notes": 5, "version": 1})", R"([{"id": "x"}])", R"("notes")", R"({"version": 1})"}) {
    SCOPED_TRACE(shape);
    put(notes_, shape);
    EXPECT_EQ(ok("list_notes"), "[]");
    EXPECT_EQ(ok("save_note", R"({"note": {"id": "a"}})"), "null");
    EXPECT_EQ(contents(notes_), notes_text("    {\n      \"id\": \"a\"\n    }"));
  }
}

TEST_F(NoteStoreTest, ElementsThatAreNotNotesStayInPlaceAndExtraMembersAreDropped) {
  make_data_dir();
  // Extra members and version 7 are not kept: the next write has only notes and version 1, while
  // elements keep their order.
  put(notes_, R"({"zz": true, "version": 7, "notes": [5, "s", {"id": 3}, {"id": "a"}]})");
  EXPECT_EQ(ok("list_notes"), R"([5,"s",{"id":3},{"id":"a"}])");
  EXPECT_EQ(ok("get_note", R"({"id": "a"})"), R"({"id":"a"})");
  // get_note matches only text ids, so the numeric id 3 does not answer "3".
  EXPECT_EQ(ok("get_note", R"({"id": "3"})"), "null");
  // The new note goes after the existing elements, which are written back unchanged in pretty
  // form.
  ok("save_note", R"({"note": {"id": "b"}})");
  EXPECT_EQ(contents(notes_), notes_text("    5,\n"
                                         "    \"s\",\n"
                                         "    {\n      \"id\": 3\n    },\n"
                                         "    {\n      \"id\": \"a\"\n    },\n"
                                         "    {\n      \"id\": \"b\"\n    }"));
  // A number is no id, even one whose text is the id asked for.
  ok("delete_note", R"({"id": "3"})");
  EXPECT_EQ(ok("list_notes"), R"([5,"s",{"id":3},{"id":"a"},{"id":"b"}])");
}

TEST_F(NoteStoreTest, SaveReplacesTheFirstNoteWithItsIdInPlaceAndDeleteRemovesEveryOne) {
  // The source argument becomes the event's payload; null or no source gives the empty string, as
  // the expected events show.
  ok("save_note", R"({"note": {"id": "a", "n": 1}, "source": "w1"})");
  ok("save_note", R"({"note": {"id": "b", "n": 2}, "source": null})");
  ok("save_note", R"({"note": {"id": "c", "n": 3}})");
  // Saving b again replaces it in its place in the list, and its members are written sorted
  // whatever the order given.
  ok("save_note", R"({"note": {"n": 4, "id": "b"}, "source": "w2"})");
  EXPECT_EQ(ok("list_notes"), R"([{"id":"a","n":1},{"id":"b","n":4},{"id":"c","n":3}])");
  EXPECT_EQ(changes(), (std::vector<std::string>{R"("w1")", R"("")", R"("")", R"("w2")"}));

  make_data_dir();
  // The file holds two notes with id d: get and save act on the first, and delete removes both.
  put(notes_, R"({"notes": [{"id": "d", "n": 1}, {"id": "e"}, {"id": "d", "n": 2}]})");
  EXPECT_EQ(ok("get_note", R"({"id": "d"})"), R"({"id":"d","n":1})");
  ok("save_note", R"({"note": {"id": "d", "n": 3}})");
  EXPECT_EQ(ok("list_notes"), R"([{"id":"d","n":3},{"id":"e"},{"id":"d","n":2}])");
  EXPECT_EQ(ok("get_note", R"({"id": "d"})"), R"({"id":"d","n":3})");
  ok("delete_note", R"({"id": "d"})");
  EXPECT_EQ(ok("list_notes"), R"([{"id":"e"}])");
  // The empty string is an id like any other.
  ok("save_note", R"({"note": {"id": ""}})");
  EXPECT_EQ(ok("list_notes"), R"([{"id":"e"},{"id":""}])");
}

TEST_F(NoteStoreTest, NoteWithoutTextIdIsRefusedWithoutWritingOrEvent) {
  // Refused notes: a numeric id, no id, a differently cased name, and values that are not objects.
  for (std::string note : {R"({"id": 5})", "{}", R"({"ID": "a"})", R"(["a"])", "null", "5", R"("a")"}) {
    SCOPED_TRACE(note);
    EXPECT_EQ(error("save_note", R"({"note": )" + note + "}"), "note has no id");
  }
  EXPECT_FALSE(fs::exists(notes_));
  EXPECT_TRUE(changes().empty());
}

TEST_F(NoteStoreTest, DeleteOfAnUnknownIdRewritesNotesLeavesLayoutAndClosesItsWindow) {
  make_data_dir();
  put(notes_, R"({"notes":[{"id":"a"}]})");
  const std::string layout = R"({"a":{"x":1}})";
  put(layout_, layout);
  host::testing::TestBackend::Record& record = *test_->record;
  // A note's window label is "note-" plus its id; both windows exist so the test can see which one
  // the delete destroys.
  record.windows.insert("note-zz");
  record.windows.insert("note-a");

  // Deleting zz, which is in neither file, still rewrites notes.json in pretty form, leaves
  // layout.json byte for byte, destroys only note-zz and sends one notes-changed with an empty
  // payload.
  EXPECT_EQ(ok("delete_note", R"({"id": "zz"})"), "null");
  EXPECT_EQ(contents(notes_), notes_text("    {\n      \"id\": \"a\"\n    }"));
  EXPECT_EQ(contents(layout_), layout);
  ASSERT_EQ(record.ops.size(), 1u);
  EXPECT_EQ(record.ops[0].label, "note-zz");
  EXPECT_EQ(record.ops[0].op.kind, host::WindowOp::Kind::Destroy);
  EXPECT_EQ(record.windows.count("note-a"), 1u);
  EXPECT_EQ(changes(), std::vector<std::string>{R"("")"});

  // Without any file, a delete still writes the notes file.
  fs::remove(notes_);
  fs::remove(layout_);
  ok("delete_note", R"({"id": "q"})");
  // An empty list is written as [] on one line inside the pretty document, and no layout file is
  // made.
  EXPECT_EQ(contents(notes_), "{\n  \"notes\": [],\n  \"version\": 1\n}");
  EXPECT_FALSE(fs::exists(layout_));
}

TEST_F(NoteStoreTest, DeleteRemovesTheLayoutEntryAndAFailingWindowIsIgnored) {
  ok("save_note", R"({"note": {"id": "a"}})");
  ok("save_note", R"({"note": {"id": "b"}})");
  ok("set_layout_entry", R"({"id": "a", "entry": {"x": 1, "open": true}})");
  ok("set_layout_entry", R"({"id": "b", "entry": {"x": 2}})");
  test_->record->windows.insert("note-a");
  // The destroy of note-a fails, yet the delete succeeds and still removes a's layout entry.
  test_->record->failing_windows.insert("note-a");

  EXPECT_EQ(ok("delete_note", R"({"id": "a"})"), "null");
  EXPECT_EQ(ok("list_notes"), R"([{"id":"b"}])");
  EXPECT_EQ(ok("get_layout"), R"({"b":{"x":2}})");
  // The rewritten layout holds only b, in pretty form.
  EXPECT_EQ(contents(layout_), "{\n  \"b\": {\n    \"x\": 2\n  }\n}");
  EXPECT_EQ(changes().back(), R"("")");
}

TEST_F(NoteStoreTest, LayoutEntriesAreStoredUnchangedWhateverTheirType) {
  // Entries of any type are stored as given, a second entry for n1 replaces the first, and layout
  // changes send no notes-changed.
  ok("set_layout_entry", R"({"id": "n2", "entry": null})");
  ok("set_layout_entry", R"({"id": "n1", "entry": 5})");
  ok("set_layout_entry", R"({"id": "n3", "entry": {"w": 300, "x": -4, "open": false, "h": 2.5, "y": 0}})");
  ok("set_layout_entry", R"({"id": "n1", "entry": [1, "two"]})");
  // The answer is compact, with names sorted inside entries as well as at the top.
  EXPECT_EQ(ok("get_layout"), R"({"n1":[1,"two"],"n2":null,"n3":{"h":2.5,"open":false,"w":300,"x":-4,"y":0}})");
  EXPECT_TRUE(changes().empty());

  // A malformed map is replaced by one holding only the new entry.
  put(layout_, "{\"n1\": \"\\udfff\"}");
  // Unlike a bad notes file, a layout file with a lone surrogate or cut-off text reads as an empty
  // map rather than an error.
  EXPECT_EQ(ok("get_layout"), "{}");
  put(layout_, "{\"n1\": ");
  EXPECT_EQ(ok("get_layout"), "{}");
  ok("set_layout_entry", R"({"id": "z", "entry": true})");
  EXPECT_EQ(contents(layout_), "{\n  \"z\": true\n}");
}

// Files from another program may hold numbers that no double holds: each keeps its text, in the
// answers and in the files, whichever way the store reads them.
TEST_F(NoteStoreTest, NumbersBeyondADoubleKeepTheirTextThroughEveryCommand) {
  // Each number is out of a double's range or has an exponent beyond it; 0e400 is zero in value
  // but keeps its exponent text.
  const std::string numbers[] = {"1e309", "-1e309", "1E+400", "9" + std::string(400, '0'), "0e400", "-0e999"};
  make_data_dir();
  for (const std::string& number : numbers) {
    SCOPED_TRACE(number);
    const std::string note_a = "    {\n      \"id\": \"a\",\n      \"n\": " + number + "\n    }";
    const std::string note_b = "    {\n      \"id\": \"b\"\n    }";
    // Another program's compact text, and the store's own form, whose text a save reuses.
    for (const std::string& file :
         {R"({"notes": [{"id": "a", "n": )" + number + R"(}, {"id": "b"}]})", notes_text(note_a + ",\n" + note_b)}) {
      put(notes_, file);
      // The list answer repeats the number's text as it was read.
      EXPECT_EQ(ok("list_notes"), R"([{"id":"a","n":)" + number + R"(},{"id":"b"}])");
      ok("save_note", R"({"note": {"id": "c"}})");
      ok("delete_note", R"({"id": "b"})");
      // After a save and a delete, note a's number is written with its text, in the store's pretty
      // form.
      EXPECT_EQ(contents(notes_), notes_text(note_a + ",\n    {\n      \"id\": \"c\"\n    }"));
    }
    put(layout_, R"({"a": {"x": )" + number + "}}");
    EXPECT_EQ(ok("get_layout"), R"({"a":{"x":)" + number + "}}");
    ok("set_layout_entry", R"({"id": "b", "entry": 1})");
    // Adding entry b rewrites the layout with a's number text unchanged.
    EXPECT_EQ(contents(layout_), "{\n  \"a\": {\n    \"x\": " + number + "\n  },\n  \"b\": 1\n}");
  }
}

// A name repeated in a map from another program means its last value, as JSON readers take it;
// replacing or removing another entry keeps every value.
TEST_F(NoteStoreTest, RepeatedLayoutNamesKeepTheirLastValueWhenAnotherEntryChanges) {
  struct Case {
    std::string command;
    std::string args;
    std::string layout;
  };
  // Each case either changes an entry other than n3 or replaces n3 itself, starting from the same
  // file.
  const Case cases[] = {
      {"set_layout_entry", R"({"id": "x", "entry": 5})", R"({"n3":[1],"x":5})"},
      {"delete_note", R"({"id": "x"})", R"({"n3":[1]})"},
      {"set_layout_entry", R"({"id": "n3", "entry": 2})", R"({"n3":2,"x":0})"},
  };
  make_data_dir();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command + " " + c.args);
    // The file names n3 twice; only the last value [1] counts, and true is gone after the next
    // write.
    put(layout_, R"({"x": 0, "n3": true, "n3": [1]})");
    EXPECT_EQ(ok("get_layout"), R"({"n3":[1],"x":0})");
    ok(c.command, c.args);
    EXPECT_EQ(ok("get_layout"), c.layout);
  }
}

TEST_F(NoteStoreTest, NotesAreWrittenInTheExactTextForm) {
  // The note mixes key order, escapes, non-ASCII text and integers at the uint64 and int64 limits.
  ok("save_note", R"({"note": {"updatedAt": 1700000000123, "id": "n1", "html": "<p>a/b</p>\nc\u001f \"q\" \\ é 힣",
                      "checklist": [{"text": "x", "id": "c1", "done": false}], "strokes": [],
                      "tags": [], "pinned": true, "size": 2.5, "big": 18446744073709551615,
                      "low": -9223372036854775808}})");
  EXPECT_EQ(contents(notes_), notes_text("    {\n"
                                         "      \"big\": 18446744073709551615,\n"
                                         "      \"checklist\": [\n"
                                         "        {\n"
                                         "          \"done\": false,\n"
                                         "          \"id\": \"c1\",\n"
                                         "          \"text\": \"x\"\n"
                                         "        }\n"
                                         "      ],\n"
                                         "      \"html\": \"<p>a/b</p>\\nc\\u001f \\\"q\\\" \\\\ é 힣\",\n"
                                         "      \"id\": \"n1\",\n"
                                         "      \"low\": -9223372036854775808,\n"
                                         "      \"pinned\": true,\n"
                                         "      \"size\": 2.5,\n"
                                         "      \"strokes\": [],\n"
                                         "      \"tags\": [],\n"
                                         "      \"updatedAt\": 1700000000123\n"
                                         "    }"));
  EXPECT_EQ(ok("list_notes"),
            R"([{"big":18446744073709551615,"checklist":[{"done":false,"id":"c1","text":"x"}],)"
            R"("html":"<p>a/b</p>\nc\u001f \"q\" \\ é 힣","id":"n1","low":-9223372036854775808,"pinned":true,)"
            R"("size":2.5,"strokes":[],"tags":[],"updatedAt":1700000000123}])");
}

TEST_F(NoteStoreTest, FailedReplaceKeepsTheTargetAndTheTemporaryFileUntilTheNextGoodWrite) {
  ok("save_note", R"({"note": {"id": "a"}})");
  EXPECT_FALSE(fs::exists(data_ / "notes.json.tmp"));
  const std::string saved = *contents(notes_);

  // The temporary file cannot be created: nothing changes.
  fs::create_directories(data_ / "notes.json.tmp" / "x");
  // Opening a folder as the temporary file fails with the system's message before the target is
  // touched.
  EXPECT_EQ(error("save_note", R"({"note": {"id": "b"}})"), "Is a directory");
  EXPECT_EQ(contents(notes_), saved);
  fs::remove_all(data_ / "notes.json.tmp");

  // The rename fails: the target stays, the written temporary file stays beside it.
  fs::create_directories(layout_ / "x");
  EXPECT_EQ(error("set_layout_entry", R"({"id": "a", "entry": 1})"), "Is a directory");
  EXPECT_TRUE(fs::is_directory(layout_ / "x"));
  // The temporary file was written in full before the rename failed, and it stays beside the
  // target.
  EXPECT_EQ(contents(data_ / "layout.json.tmp"), "{\n  \"a\": 1\n}");
  fs::remove_all(layout_);
  // The next good write replaces the temporary file and renames it away, so none remains.
  ok("set_layout_entry", R"({"id": "b", "entry": 2})");
  EXPECT_EQ(contents(layout_), "{\n  \"b\": 2\n}");
  EXPECT_FALSE(fs::exists(data_ / "layout.json.tmp"));

  // The same for the notes file, through the store's own writer.
  fs::remove(notes_);
  fs::create_directories(notes_ / "x");
  host::JsonDocument list;
  list.Parse(R"([{"id": "c"}])");
  // write_notes is called directly because a save would first read notes.json, now a folder, and
  // fail there before reaching the rename.
  auto written = write_notes(test_->handle, list);
  ASSERT_FALSE(written.ok());
  EXPECT_EQ(written.error(), "Is a directory");
  EXPECT_TRUE(fs::is_directory(notes_ / "x"));
  EXPECT_EQ(contents(data_ / "notes.json.tmp"), notes_text("    {\n      \"id\": \"c\"\n    }"));
  fs::remove_all(notes_);
  ok("save_note", R"({"note": {"id": "d"}})");
  EXPECT_EQ(ok("list_notes"), R"([{"id":"d"}])");
  EXPECT_FALSE(fs::exists(data_ / "notes.json.tmp"));
  // Only the successful saves were announced.
  EXPECT_EQ(changes().size(), 2u);
}

TEST_F(NoteStoreTest, DataFolderThatCannotBeCreatedIsAnError) {
  fs::create_directories(dir_.path());
  // A file at "deep" blocks creating the data folder below it, and the system reports "Not a
  // directory".
  put(dir_.path() / "deep", "a file where a folder should be");
  EXPECT_EQ(error("list_notes"), "Not a directory");
  EXPECT_EQ(error("save_note", R"({"note": {"id": "a"}})"), "Not a directory");
  // get_layout still answers an empty map when the folder cannot be created, unlike the other
  // commands.
  EXPECT_EQ(ok("get_layout"), "{}");
  EXPECT_EQ(error("set_layout_entry", R"({"id": "a", "entry": 1})"), "Not a directory");
}

TEST_F(NoteStoreTest, ArgumentsAreReadAsTheCommandTableSays) {
  // A missing argument or one of the wrong type names the argument and the command, and the
  // message goes on with the reader's reason.
  EXPECT_TRUE(error("save_note", R"({"note": {"id": "a"}, "source": 5})")
                  .starts_with("invalid args `source` for command `save_note`: "));
  EXPECT_TRUE(error("save_note", R"({"source": "s"})").starts_with("invalid args `note` for command `save_note`: "));
  EXPECT_TRUE(error("delete_note", R"({"id": null})").starts_with("invalid args `id` for command `delete_note`: "));
  EXPECT_TRUE(error("get_note", "{}").starts_with("invalid args `id` for command `get_note`: "));
  EXPECT_TRUE(
      error("set_layout_entry", R"({"id": "a"})").starts_with("invalid args `entry` for command `set_layout_entry`: "));
  EXPECT_TRUE(
      error("set_layout_entry", R"({"entry": 1})").starts_with("invalid args `id` for command `set_layout_entry`: "));
  EXPECT_FALSE(fs::exists(notes_));
  EXPECT_FALSE(fs::exists(layout_));
  EXPECT_TRUE(changes().empty());

  // A lone low surrogate escape would put bytes into the file that no later read accepts.
  const std::string reason = ": text that is not valid UTF-8";
  EXPECT_EQ(error("save_note", R"({"note": {"id": "a", "html": "x\udc00"}})"),
            "invalid args `note` for command `save_note`" + reason);
  EXPECT_EQ(error("set_layout_entry", R"({"id": "a", "entry": {"\udc00": 1}})"),
            "invalid args `entry` for command `set_layout_entry`" + reason);
  EXPECT_EQ(error("set_layout_entry", R"({"id": "\udfff", "entry": 1})"),
            "invalid args `id` for command `set_layout_entry`" + reason);
  EXPECT_FALSE(fs::exists(notes_));
  EXPECT_FALSE(fs::exists(layout_));

  // Nothing is stored that the files could not be read back with: a note sits two levels deep in
  // "notes.json", an entry one level in "layout.json", and the reader takes 128 levels.
  auto nested = [](int levels) { return std::string(levels, '[') + std::string(levels, ']'); };
  EXPECT_EQ(error("save_note", R"({"note": {"id": "a", "x": )" + nested(126) + "}}"),
            "invalid args `note` for command `save_note`: arrays and objects nested deeper than 126 levels");
  EXPECT_EQ(error("set_layout_entry", R"({"id": "a", "entry": )" + nested(128) + "}"),
            "invalid args `entry` for command `set_layout_entry`: arrays and objects nested deeper than 127 levels");
  EXPECT_FALSE(fs::exists(notes_));
  EXPECT_FALSE(fs::exists(layout_));
  // The largest accepted values: 125 nested arrays make the note 126 levels deep, 128 inside
  // notes.json, and a 127-level entry is 128 inside layout.json.
  ok("save_note", R"({"note": {"id": "a", "x": )" + nested(125) + "}}");
  ok("set_layout_entry", R"({"id": "a", "entry": )" + nested(127) + "}");
  EXPECT_EQ(ok("list_notes"), R"([{"id":"a","x":)" + nested(125) + "}]");
  EXPECT_EQ(ok("get_layout"), R"({"a":)" + nested(127) + "}");

  // call_raw passes the argument bytes as they are; "{}" gives delete_note no id.
  CommandReply raw = host::testing::call_raw(test_->handle, "delete_note", {'{', '}'}, {});
  EXPECT_EQ(raw.kind, CommandReply::Kind::Error);
  EXPECT_TRUE(raw.text.starts_with("invalid args `id` for command `delete_note`: ")) << raw.text;
  for (std::string command : {"list_notes", "get_layout"}) {
    // Commands without arguments accept argument bytes that are not JSON at all.
    CommandReply reply = host::testing::call_raw(test_->handle, command, {1, 2}, {});
    EXPECT_EQ(reply.kind, CommandReply::Kind::Json) << reply.text;
  }
  // An argument the command does not name is ignored.
  EXPECT_EQ(ok("delete_note", R"({"id": "a", "extra": 1})"), "null");
}

}  // namespace
}  // namespace quillet
