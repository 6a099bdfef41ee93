// The list answer for a file the store did not write last is read in pieces with no document; these
// check it against the full read (load_notes, then sorted_compact_json) byte for byte, errors
// included, and that only a file in the store's exact form is remembered as if written by it.
#include "store/notes_stream_read.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/json.h"
#include "store/json_file_text.h"
#include "store/note_files.h"
#include "store/note_store.h"
#include "store/store.h"
#include "store_app.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;

// Pieces that end anywhere: inside strings, escapes, numbers, characters and blanks.
constexpr std::size_t kPieces[] = {1, 2, 3, 7, 64, kStreamPiece};

void put_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The full read's answer, or its error text.
std::string full_read(testing::StoreApp& store) {
  auto list = load_notes(store.handle);
  return list.ok() ? sorted_compact_json(list.value().document()) : "error: " + list.error();
}

std::string listed(testing::StoreApp& store) {
  store.handle.get_state<Store>().last_notes_write.reset();
  auto reply = list_notes_text(store.handle);
  return reply.ok() ? reply.value() : "error: " + reply.error();
}

TEST(NotesStreamReadTest, AnswersAsTheFullReadForEveryFile) {
  const std::string files[] = {
      // Escapes, raw and escaped characters beyond ASCII, surrogate pairs in either case.
      R"({"notes":[{"s":"q\"b\\s\/l\b\f\n\r\t\u0001\u001F\u007f\u0000 caf\u00e9 é€😀 \ud83d\ude00 \uD83D\uDE00"}]})",
      // Names that need escapes, sorted by their decoded bytes.
      R"({"notes":[{"\u00e9":1,"z":2,"\n":3,"A":4,"\u0000":5,"é\"":6}]})",
      // Numbers in every form keep their text.
      R"({"notes":[0,-0,1.5,-1.5e10,1E+2,1e-2,2.50,123456789012345678901234567890,-9223372036854775809]})",
      // Beyond a double too.
      R"({"notes":[1e309,-1e309,1E+400,0e400,-0e999,1.5e-400,)" + std::string(401, '7') + "]}",
      // Unsorted and repeated names at every depth: the last value counts.
      R"({"notes":[{"b":1,"a":{"z":[{"y":1,"x":2,"y":3}],"c":{}},"b":[2],"a":0},{"k":{"q":1},"k":{}},{"id":"x","id":"y"}]})",
      R"({"notes":[{"a":1,"a":2,"a":3},{"c":1,"b":2,"a":3}]})",
      // Blanks of every kind, everywhere, and literals.
      " \t\r\n{ \"notes\" :\n[ null ,true,\tfalse , [ ] , { } ,\"\" ]\r\n} \n",
      // Only the root's last "notes" array counts; anything else is the empty list.
      R"({"notes":[1],"version":2,"notes":[{"b":0,"a":1}],"x":{"notes":[3]}})",
      R"({"notes":[1],"notes":5})",
      R"({"notes":{"a":[1]}})",
      R"({"version":1})",
      R"([{"notes":[1]}])",
      R"("notes")",
      "\xEF\xBB\xBF{\"notes\":[1]}",
      // Nesting up to the reader's limit, and one beyond it.
      "{\"notes\":[" + nested(MAX_JSON_NESTING - 2) + "]}",
      "{\"notes\":[" + nested(MAX_JSON_NESTING - 1) + "]}",
      // Files the full read refuses.
      "",
      " \n ",
      R"({"notes":[1,]})",
      R"({"notes":[01]})",
      R"({"notes":[1e]})",
      R"({"notes":[-.5]})",
      R"({"notes":[]} x)",
      R"({"notes":["\udc00"]})",
      R"({"notes":[{"\udfff":1}]})",
      R"({"notes":["\ud800x"]})",
      R"({"notes":["\x"]})",
      "{\"notes\":[\"tab\there\"]}",
      std::string("{\"notes\":[]}\0", 13),
      std::string("{\"notes\":[\"a\0b\"]}", 17),
      "{\"notes\":[\"\xff\"]}",
      "{\"notes\":[,]}\xC3",
      "{\"notes\":[]}\xE2\x82",
      "\xEF\xBB{\"notes\":[1]}",
  };
  for (const std::string& text : files) {
    SCOPED_TRACE(text);
    testing::StoreApp store;
    put_file(store.notes, text);
    const std::string expected = full_read(store);
    for (std::size_t piece : kPieces) {
      SCOPED_TRACE(piece);
      std::optional<StreamedNotes> streamed = stream_notes_list(store.notes, piece);
      // Only what the full read refuses is left to it.
      ASSERT_EQ(streamed.has_value(), !expected.starts_with("error: "));
      if (streamed) {
        EXPECT_EQ(streamed->answer, expected);
      }
    }
    EXPECT_EQ(listed(store), expected);
  }
}

TEST(NotesStreamReadTest, FilesThatCannotBeReadAreLeftToTheFullRead) {
  testing::StoreApp store;
  EXPECT_FALSE(stream_notes_list(store.notes).has_value());
  EXPECT_EQ(listed(store), "[]");
  fs::create_directories(store.notes);
  EXPECT_FALSE(stream_notes_list(store.notes).has_value());
  EXPECT_EQ(listed(store), "error: Is a directory");
}

host::JsonDocument json(const std::string& text) {
  host::JsonDocument document;
  host::parse_json(document, text.data(), text.size());
  EXPECT_FALSE(document.HasParseError()) << text;
  return document;
}

const char* const kList =
    R"([{"id":"a","html":"<p>caf\u00e9 \"q\"</p>","strokes":[{"points":[{"x":1.5,"y":-0}]}],"tags":[]},5,[1,{}],)"
    R"({"html":"no id"},{"id":7},{"id":"b","z":null}])";

// The store's own text for kList, as write_notes leaves it, and the record it keeps.
std::pair<std::string, NotesWriteRecord> own_write(const char* list) {
  testing::StoreApp store;
  EXPECT_TRUE(write_notes(store.handle, json(list)).ok());
  return {store.file(), *store.handle.get_state<Store>().last_notes_write};
}

TEST(NotesStreamReadTest, AFileInTheStoresExactFormIsRecordedAsItsOwnWriteWould) {
  for (const char* list : {kList, "[]", "[{}]"}) {
    SCOPED_TRACE(list);
    auto [text, own] = own_write(list);
    testing::StoreApp store;
    put_file(store.notes, text);
    for (std::size_t piece : kPieces) {
      SCOPED_TRACE(piece);
      std::optional<StreamedNotes> streamed = stream_notes_list(store.notes, piece);
      ASSERT_TRUE(streamed.has_value());
      EXPECT_EQ(streamed->answer, full_read(store));
      ASSERT_TRUE(streamed->record.has_value());
      EXPECT_EQ(streamed->record->checksum, own.checksum);
      ASSERT_EQ(streamed->record->elements.size(), own.elements.size());
      for (std::size_t i = 0; i < own.elements.size(); ++i) {
        EXPECT_EQ(streamed->record->elements[i].id, own.elements[i].id) << i;
        EXPECT_EQ(streamed->record->elements[i].begin, own.elements[i].begin) << i;
        EXPECT_EQ(streamed->record->elements[i].end, own.elements[i].end) << i;
      }
    }
  }
}

TEST(NotesStreamReadTest, AFileThatDiffersFromTheExactFormIsNotRecorded) {
  const std::string text = own_write(kList).first;
  auto changed = [&](const std::string& from, const std::string& to) {
    std::string copy = text;
    std::size_t at = copy.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return copy.replace(at, from.size(), to);
  };
  const std::string files[] = {
      text + "\n",
      "\xEF\xBB\xBF" + text,
      changed("\"version\": 1", "\"version\": 2"),
      changed("\"version\": 1", "\"version\": 1.0"),
      changed("\"version\": 1", "\"version\": 1,\n  \"x\": 0"),
      changed("{\n  \"notes\"", "{\n  \"a\": 0,\n  \"notes\""),
      changed("caf\xC3\xA9", "caf\\u00e9"),
      changed("\"html\": \"no id\"", "\"html\": \"no\\u0020id\""),
      changed("\"id\": \"a\"", "\"zz\": \"a\""),
      changed("\"id\": \"a\"", "\"id\": \"a\",\n      \"id\": \"a\""),
      changed("\"tags\": []", "\"tags\": [ ]"),
      changed("5,\n", "5 ,\n"),
      changed("\n    5", "\n     5"),
      changed("\"x\": 1.5", "\"x\":  1.5"),
      // The same length, other blanks.
      changed("\"x\": 1.5", "\"x\":\t1.5"),
      changed("\"id\": 7", "\"id\" :7"),
      changed("\n    5", "\n\t   5"),
      R"({"notes":[],"version":1})",
  };
  for (const std::string& file : files) {
    SCOPED_TRACE(file);
    testing::StoreApp store;
    put_file(store.notes, file);
    for (std::size_t piece : kPieces) {
      std::optional<StreamedNotes> streamed = stream_notes_list(store.notes, piece);
      ASSERT_TRUE(streamed.has_value()) << piece;
      EXPECT_EQ(streamed->answer, full_read(store)) << piece;
      EXPECT_FALSE(streamed->record.has_value()) << piece;
    }
  }
}

// After the list has recorded a file from elsewhere, saves reuse its text and still write exactly
// what the full path writes; a change behind the store's back is still seen.
TEST(NotesStreamReadTest, SavesAfterARecordedListWriteWhatTheFullPathWrites) {
  auto [text, own] = own_write(kList);
  testing::StoreApp store;
  put_file(store.notes, text);
  ASSERT_EQ(listed(store), sorted_compact_json(json(kList)));
  ASSERT_TRUE(store.handle.get_state<Store>().last_notes_write.has_value());

  host::JsonDocument note = json(R"({"id":"b","html":"changed"})");
  ASSERT_TRUE(save_note(store.handle, note, std::nullopt).ok());
  testing::StoreApp reference;
  host::JsonDocument model = json(kList);
  model[model.Size() - 1].CopyFrom(note, model.GetAllocator());
  ASSERT_TRUE(write_notes(reference.handle, model).ok());
  EXPECT_EQ(store.file(), reference.file());

  ASSERT_TRUE(list_notes_text(store.handle).ok());
  put_file(store.notes, R"({"notes":[{"id":"new"}]})");
  ASSERT_TRUE(save_note(store.handle, note, std::nullopt).ok());
  host::JsonDocument after = json(R"([{"id":"new"},{"id":"b","html":"changed"}])");
  ASSERT_TRUE(write_notes(reference.handle, after).ok());
  EXPECT_EQ(store.file(), reference.file());
}

}  // namespace
}  // namespace quillet
