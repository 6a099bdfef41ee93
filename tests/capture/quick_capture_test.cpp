/*
 * Exercises the global quick-capture shortcut through a test app: its registration during
 * app_setup, and what a press stores and opens. The fixture builds a fresh app per test with its
 * data directory under a temporary directory. press calls the shortcut handler held by the fake
 * backend directly, with a chosen state. notes reads the store back through the list_notes
 * command. The tests that press do not run app_setup first.
 */
#include "capture/quick_capture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "startup/startup.h"
#include "support/test_app.h"

namespace quillet {
namespace {

using host::ShortcutState;

class QuickCaptureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test_ = testing::make_test_app({"/usr/bin/Quillet"}, host::testing::board_context("com.quillet.test"),
                                   dir_.path() / "data");
  }
  void press(const host::Shortcut& shortcut = QUICK_CAPTURE_SHORTCUT, ShortcutState state = ShortcutState::Pressed) {
    // Invokes the handler the fake shortcut backend holds, with no real key event involved.
    test_->shortcuts->handler(test_->handle, shortcut, host::ShortcutEvent{state});
  }
  host::JsonDocument notes() {
    host::CommandReply reply = host::testing::call(test_->handle, "list_notes", "");
    host::JsonDocument doc;
    // Parses the reply text of list_notes into a document; an empty payload is enough for this
    // command.
    doc.Parse(reply.text.c_str());
    return doc;
  }

  testing::TempDir dir_;
  std::unique_ptr<testing::TestApp> test_;
};

TEST_F(QuickCaptureTest, SetupRegistersCommandShiftN) {
  ::testing::internal::CaptureStderr();
  ASSERT_TRUE(app_setup(test_->handle).ok());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  ASSERT_EQ(test_->shortcuts->registered.size(), 1u);
  // The id, modifiers and key code are pinned exactly as the backend receives them.
  EXPECT_EQ(test_->shortcuts->registered[0].id, 0x22000020u);
  EXPECT_EQ(test_->shortcuts->registered[0].modifiers, 0x2200u);
  EXPECT_EQ(test_->shortcuts->registered[0].key, 32u);
}

TEST_F(QuickCaptureTest, RefusedRegistrationIsOneLineAndStartUpGoesOn) {
  test_->shortcuts->refusal = "the key combination is already taken by another application";
  ::testing::internal::CaptureStderr();
  // A refused shortcut is reported on stderr, but app_setup still succeeds.
  EXPECT_TRUE(app_setup(test_->handle).ok());
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "quick capture shortcut not registered: the key combination is already taken by another application\n");
}

TEST_F(QuickCaptureTest, EachPressStoresAnEmptyNoteAndOpensItsWindow) {
  press();
  press();
  host::JsonDocument stored = notes();
  ASSERT_TRUE(stored.IsArray());
  ASSERT_EQ(stored.Size(), 2u);
  // Two presses in a row must still produce distinct ids.
  std::string first = stored[0]["id"].GetString(), second = stored[1]["id"].GetString();
  EXPECT_NE(first, second);
  for (const auto& note : stored.GetArray()) {
    std::string id = note["id"].GetString();
    EXPECT_EQ(id.rfind("n", 0), 0u);
    EXPECT_EQ(id.find_first_not_of("0123456789abcdef", 1), std::string::npos) << id;
    EXPECT_EQ(note["createdAt"].GetUint64(), note["updatedAt"].GetUint64());
    EXPECT_STREQ(note["color"].GetString(), "sun");
  }
  const auto& built = test_->record->built;
  ASSERT_EQ(built.size(), 2u);
  EXPECT_EQ(built[0].label, "note-" + first);
  // The window label and the page address both carry the note's id.
  EXPECT_EQ(built[1].url, "index.html?note=" + second);
  EXPECT_TRUE(built[0].options.visible);
  EXPECT_FALSE(built[0].options.always_on_top);
  ASSERT_EQ(test_->record->events.size(), 2u);
  EXPECT_EQ(test_->record->events[0].event, "notes-changed");
  // The event payload is the JSON empty string.
  EXPECT_EQ(test_->record->events[0].payload_json, "\"\"");
}

TEST_F(QuickCaptureTest, ReleasesAndOtherShortcutsDoNothing) {
  press(QUICK_CAPTURE_SHORTCUT, ShortcutState::Released);
  press(host::Shortcut::make(host::modifier::SUPER | host::modifier::SHIFT, host::key::KeyM));
  host::Shortcut same_id_other_key = QUICK_CAPTURE_SHORTCUT;
  same_id_other_key.key = host::key::KeyM;
  press(same_id_other_key);
  EXPECT_EQ(notes().Size(), 0u);
  EXPECT_TRUE(test_->record->built.empty());
  // Nothing was stored, so the store file must not even be created.
  EXPECT_FALSE(std::filesystem::exists(dir_.path() / "data" / "notes.json"));
}

TEST_F(QuickCaptureTest, AFailedSaveStillOpensTheWindow) {
  std::filesystem::create_directories(dir_.path() / "data");
  // An unreadable store makes the save fail. The window is still built, no "notes-changed" is
  // sent, and the broken file is left as it was.
  std::ofstream(dir_.path() / "data" / "notes.json") << "{broken";
  press();
  EXPECT_EQ(test_->record->built.size(), 1u);
  EXPECT_TRUE(test_->record->events.empty());
  std::ifstream in(dir_.path() / "data" / "notes.json");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "{broken");
}

}  // namespace
}  // namespace quillet
