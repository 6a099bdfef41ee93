// A save reuses the text of the notes it does not touch, and the list answer the file's text, when
// the file is the store's own last write; these check that both give the bytes of the full path,
// and that a file changed by anyone else is read in full again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/json.h"
#include "store/json_file_text.h"
#include "store/last_write.h"
#include "store/note_files.h"
#include "store/note_store.h"
#include "store/store.h"
#include "store/text_checksum.h"
#include "store_app.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;

host::JsonDocument json(const std::string& text) {
  host::JsonDocument document;
  host::parse_json(document, text.data(), text.size());
  EXPECT_FALSE(document.HasParseError()) << text;
  return document;
}

// The full path's text for a list: the document in the store's pretty form.
std::string full_text(const host::JsonValue& list) {
  host::JsonDocument document;
  document.SetObject();
  document.AddMember("notes", host::JsonValue(list, document.GetAllocator()), document.GetAllocator());
  document.AddMember("version", 1, document.GetAllocator());
  return pretty_json_text(document);
}

// Saves one note and applies the same change to `model` by the store's rule.
void save(testing::StoreApp& store, host::JsonDocument& model, const std::string& note_text) {
  host::JsonDocument note = json(note_text);
  ASSERT_TRUE(save_note(store.handle, note, std::nullopt).ok());
  for (host::JsonValue& element : model.GetArray()) {
    if (note_id(element) == note_id(note)) {
      element.CopyFrom(note, model.GetAllocator());
      return;
    }
  }
  model.PushBack(host::JsonValue(note, model.GetAllocator()), model.GetAllocator());
}

// get_note's answer by the full path: the first note with the id, or null.
std::string first_note(const host::JsonValue& list, std::string_view id) {
  for (const host::JsonValue& element : list.GetArray())
    if (note_id(element) == id) return sorted_compact_json(element);
  return "null";
}

TEST(NotesSpliceTest, EachSaveWritesTheBytesOfTheFullPath) {
  const std::vector<std::string> saves = {
      R"({"id":"a","html":"<p>first</p>","strokes":[],"tags":[]})",
      R"({"id":"b","html":"caf\u00e9 \"quoted\"\n\u0001","points":[[1.5,2,0.25],[1e21,-0,3]]})",
      R"({"updatedAt":1700000000000,"id":"a","html":"<p>first, changed</p>","z":{},"y":[]})",
      R"({"id":"","html":"an empty id"})",
      R"({"id":"c","id":"d","html":"the last id counts"})",
      R"({"id":"b","html":"replaced in its place"})",
      R"({"id":"d","html":"replaces the note whose last id is d"})",
      R"({"id":"q","html":"back\\slash \" end\\","k":" spaced : [ ] ","l":[ 1 , { } ]})",
  };
  testing::StoreApp store;
  host::JsonDocument model = json("[]");
  for (const std::string& note : saves) {
    save(store, model, note);
    EXPECT_EQ(store.file(), full_text(model)) << "after saving " << note;
    auto listed = list_notes_text(store.handle);
    ASSERT_TRUE(listed.ok()) << listed.error();
    EXPECT_EQ(listed.value(), sorted_compact_json(model)) << "after saving " << note;
    for (std::string_view id : {"a", "b", "c", "d", "q", "", "absent"}) {
      auto got = get_note_text(store.handle, id);
      ASSERT_TRUE(got.ok()) << got.error();
      EXPECT_EQ(got.value(), first_note(model, id)) << "after saving " << note << ", note " << id;
    }
  }
}

// The list answer reads the file in pieces; a piece may end anywhere: inside a string, right after
// a backslash, between two elements.
TEST(NotesSpliceTest, TheListAnswerIsTheSameWhereverThePiecesOfTheFileEnd) {
  testing::StoreApp store;
  host::JsonDocument model = json("[]");
  save(store, model, R"({"id":"a","html":"back\\slash \" end\\","k":" spaced : [ ] "})");
  save(store, model, R"({"id":"b","html":"caf\u00e9 \"q\"\n\\\"","points":[[1.5,2,0.25],[1e21,-0,3]]})");
  save(store, model, R"({"id":"c","l":[ 1 , { } ],"s":"\\"})");
  const std::string expected = sorted_compact_json(model);
  std::optional<NotesWriteRecord>& record = store.handle.get_state<Store>().last_notes_write;
  for (std::size_t piece : {1, 2, 3, 5, 7, 64, 1 << 20}) {
    SCOPED_TRACE(piece);
    std::optional<std::string> listed = compact_last_write(record, store.notes, piece);
    ASSERT_TRUE(listed.has_value());
    EXPECT_EQ(*listed, expected);
    for (std::string_view id : {"a", "b", "c", "absent"}) {
      std::optional<std::string> got = compact_last_write_note(record, store.notes, id, piece);
      ASSERT_TRUE(got.has_value());
      EXPECT_EQ(*got, first_note(model, id)) << id;
    }
  }
}

TEST(NotesSpliceTest, OnlyTheFirstOfTwoNotesWithTheSameIdIsReplaced) {
  testing::StoreApp store;
  fs::create_directories(store.notes.parent_path());
  host::JsonDocument model = json(R"([{"id":"x","n":1},5,{"id":"x","n":2}])");
  std::ofstream(store.notes) << full_text(model);
  // The first save reads the file in full; the next ones splice.
  for (int n = 3; n < 6; ++n) {
    save(store, model, R"({"id":"x","n":)" + std::to_string(n) + "}");
    EXPECT_EQ(store.file(), full_text(model));
  }
  EXPECT_EQ(sorted_compact_json(model), R"([{"id":"x","n":5},5,{"id":"x","n":2}])");
}

// Deletes after a save reuse the other notes' text, and every element with the id goes.
TEST(NotesSpliceTest, EachDeleteWritesTheBytesOfTheFullPath) {
  testing::StoreApp store;
  fs::create_directories(store.notes.parent_path());
  host::JsonDocument model = json(R"([{"id":"x","n":1},5,{"id":"y"},{"id":"x","n":2},{"id":"z","s":"\\\""}])");
  std::ofstream(store.notes) << full_text(model);
  save(store, model, R"({"id":"w","html":"caf\u00e9"})");
  for (const char* id : {"x", "absent", "w", "y", "z"}) {
    SCOPED_TRACE(id);
    ASSERT_TRUE(delete_note(store.handle, id).ok());
    for (auto it = model.Begin(); it != model.End();)
      it = note_id(*it) == std::string_view(id) ? model.Erase(it) : it + 1;
    EXPECT_TRUE(store.handle.get_state<Store>().last_notes_write.has_value());
    EXPECT_EQ(store.file(), full_text(model));
    auto listed = list_notes_text(store.handle);
    ASSERT_TRUE(listed.ok()) << listed.error();
    EXPECT_EQ(listed.value(), sorted_compact_json(model));
  }
  EXPECT_EQ(sorted_compact_json(model), "[5]");
}

// Text long enough to hide what makes up for a change.
const std::string kRoom(160, '.');

// Ways another program may change the file between two saves.
struct ExternalEdit {
  const char* name;
  void (*edit)(const fs::path& notes);
};

// Same size and modification time, the note's id changed: only the content tells.
void same_size_and_time(const fs::path& notes) {
  struct stat before;
  ASSERT_EQ(::stat(notes.c_str(), &before), 0);
  std::fstream file(notes, std::ios::in | std::ios::out | std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::size_t at = text.find("\"e\"");
  ASSERT_NE(at, std::string::npos);
  file.seekp(static_cast<std::streamoff>(at));
  file << "\"f\"";
  file.close();
  timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, notes.c_str(), times, 0), 0);
}

// The checksum's mixing, as text_checksum.cpp does it. The checksum tells the store's own file from
// one changed by accident; someone who knows it can match it, as this does.
constexpr std::uint64_t kLaneSeeds[4] = {0x9E3779B97F4A7C15u, 0xC2B2AE3D27D4EB4Fu, 0x165667B19E3779F9u,
                                         0x27D4EB2F165667C5u};
std::uint64_t mix(std::uint64_t lane, std::uint64_t word) {
  lane = (lane ^ word) * 0x9FB21C651E98DF25u;
  return lane ^ (lane >> 32);
}
std::uint64_t word_at(const std::string& text, std::size_t at) {
  std::uint64_t word;
  std::memcpy(&word, text.data() + at, sizeof word);
  return word;
}
// A lane's value after the text's first `blocks` blocks of 32 bytes.
std::uint64_t lane_after(const std::string& text, std::size_t lane, std::size_t blocks) {
  std::uint64_t value = kLaneSeeds[lane];
  for (std::size_t block = 0; block < blocks; ++block) value = mix(value, word_at(text, 32 * block + 8 * lane));
  return value;
}
bool fits_in_string(std::uint64_t word) {
  for (int i = 0; i < 8; ++i) {
    auto c = static_cast<unsigned char>(word >> (8 * i));
    if (c < 0x20 || c > 0x7E || c == '"' || c == '\\') return false;
  }
  return true;
}

// Changes one byte at `at`, then two words of the string that starts at `room` so that the text
// keeps its checksum: the first word is chosen freely, the second brings the lane back.
std::string forge(const std::string& text, std::size_t at, char to, std::size_t room) {
  std::string forged = text;
  forged[at] = to;
  const std::size_t lane = at % 32 / 8;
  std::size_t block = std::max(at, room) / 32 + 1;
  while (32 * block + 8 * lane < room) ++block;
  const std::size_t first = 32 * block + 8 * lane;
  const std::size_t second = first + 32;
  if (32 * (block + 2) > text.size()) {
    ADD_FAILURE() << "no room for the two words";
    return text;
  }
  const std::uint64_t original = mix(lane_after(text, lane, block), word_at(text, first));
  const std::uint64_t changed = lane_after(forged, lane, block);
  // Eight letters from a..h for each try: about one in 3,300 leaves a second word that fits.
  for (std::uint64_t n = 0; n < (std::uint64_t{1} << 24); ++n) {
    std::uint64_t free_word = 0;
    for (int i = 0; i < 8; ++i) free_word |= std::uint64_t{'a' + (n >> (3 * i)) % 8} << (8 * i);
    std::uint64_t back = word_at(text, second) ^ original ^ mix(changed, free_word);
    if (!fits_in_string(back)) continue;
    std::memcpy(forged.data() + first, &free_word, 8);
    std::memcpy(forged.data() + second, &back, 8);
    return forged;
  }
  ADD_FAILURE() << "no second word fits in a string";
  return text;
}

// Same size, modification time and checksum, the note's id changed in place: only the change time
// tells.
void same_size_time_and_checksum(const fs::path& notes) {
  struct stat before;
  ASSERT_EQ(::stat(notes.c_str(), &before), 0);
  std::string text;
  {
    std::ifstream in(notes, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::size_t at = text.find("\"e\"");
  std::size_t room = text.find(kRoom);
  ASSERT_NE(at, std::string::npos);
  ASSERT_NE(room, std::string::npos);
  std::string forged = forge(text, at + 1, 'f', room);
  TextChecksum a, b;
  a.add(text);
  b.add(forged);
  ASSERT_EQ(a.value(), b.value());
  {
    std::fstream file(notes, std::ios::in | std::ios::out | std::ios::binary);
    file.write(forged.data(), static_cast<std::streamsize>(forged.size()));
  }
  timespec times[2] = {before.st_atim, before.st_mtim};
  struct stat after;
  // Within one tick of the clock the change time may still read the same: set the times again
  // until it moves.
  do {
    ASSERT_EQ(::utimensat(AT_FDCWD, notes.c_str(), times, 0), 0);
    ASSERT_EQ(::stat(notes.c_str(), &after), 0);
  } while (after.st_ctim.tv_sec == before.st_ctim.tv_sec && after.st_ctim.tv_nsec == before.st_ctim.tv_nsec);
  ASSERT_EQ(after.st_ino, before.st_ino);
  ASSERT_EQ(after.st_size, before.st_size);
  ASSERT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

void rewritten_in_place(const fs::path& notes) {
  std::ofstream(notes, std::ios::trunc) << R"({"notes":[{"id":"e","text":"new"},{"id":"other"}],"version":1})";
}

void replaced_by_rename(const fs::path& notes) {
  fs::path other = notes.parent_path() / "elsewhere.json";
  std::ofstream(other) << R"({"notes":[{"id":"e","text":"new"},{"id":"other"}]})";
  fs::rename(other, notes);
}

void removed(const fs::path& notes) { fs::remove(notes); }

const ExternalEdit kExternalEdits[] = {{"same size and time", same_size_and_time},
                                       {"same size, time and checksum", same_size_time_and_checksum},
                                       {"rewritten in place", rewritten_in_place},
                                       {"replaced by a rename", replaced_by_rename},
                                       {"removed", removed}};

TEST(NotesSpliceTest, ChangesByAnotherProgramAreSeenByTheNextSave) {
  for (const ExternalEdit& edit : kExternalEdits) {
    SCOPED_TRACE(edit.name);
    testing::StoreApp store;
    ASSERT_TRUE(save_note(store.handle, json(R"({"id":"e","text":")" + kRoom + "\"}"), std::nullopt).ok());
    edit.edit(store.notes);
    auto seen = list_notes(store.handle);
    ASSERT_TRUE(seen.ok()) << seen.error();
    host::JsonDocument model = json(sorted_compact_json(seen.value().document()));
    for (std::string_view id : {"e", "f"}) {
      auto got = get_note_text(store.handle, id);
      ASSERT_TRUE(got.ok()) << got.error();
      EXPECT_EQ(got.value(), first_note(model, id)) << id;
    }
    auto listed = list_notes_text(store.handle);
    ASSERT_TRUE(listed.ok()) << listed.error();
    EXPECT_EQ(listed.value(), sorted_compact_json(model));
    save(store, model, R"({"id":"f"})");
    EXPECT_EQ(store.file(), full_text(model));
  }
}

TEST(NotesSpliceTest, ChangesByAnotherProgramAreSeenByTheNextDelete) {
  for (const ExternalEdit& edit : kExternalEdits) {
    SCOPED_TRACE(edit.name);
    testing::StoreApp store;
    ASSERT_TRUE(save_note(store.handle, json(R"({"id":"e","text":")" + kRoom + "\"}"), std::nullopt).ok());
    ASSERT_TRUE(save_note(store.handle, json(R"({"id":"f","text":"gone"})"), std::nullopt).ok());
    edit.edit(store.notes);
    auto seen = list_notes(store.handle);
    ASSERT_TRUE(seen.ok()) << seen.error();
    host::JsonDocument model = json(sorted_compact_json(seen.value().document()));
    ASSERT_TRUE(delete_note(store.handle, "f").ok());
    for (auto it = model.Begin(); it != model.End();) it = note_id(*it) == "f" ? model.Erase(it) : it + 1;
    EXPECT_EQ(store.file(), full_text(model));
  }
}

}  // namespace
}  // namespace quillet
