/*
 * Tests the open_note_window command on the in-memory test app by checking what its backend
 * records. Each test makes a fresh app whose record holds the windows built, with their label, url
 * and options, and every window operation applied, in order and with its window label. The cases
 * cover a new note shown at once, the starting height of a collapsed note, saved geometry applied
 * to a hidden window before it shows, an already open note only brought forward, and argument or
 * build failures that leave both lists empty.
 */
#include "note_windows/note_window.h"

#include <gtest/gtest.h>

#include "support/test_app.h"

namespace quillet {
namespace {

using host::CommandReply;
using host::WindowOp;
using host::testing::call;
using Kind = host::WindowOp::Kind;

// Keeps the kinds of the operations sent to one label, in the order they were recorded.
std::vector<Kind> op_kinds(const host::testing::TestBackend::Record& record, const std::string& label) {
  std::vector<Kind> kinds;
  for (const auto& op : record.ops)
    if (op.label == label) kinds.push_back(op.op.kind);
  return kinds;
}

TEST(NoteWindowTest, NewWindowWithoutGeometryShowsAtOnceWithTheNoteWindowOptions) {
  auto test = testing::make_test_app();
  // An alwaysOnTop of null counts as absent: the window is built not on top.
  CommandReply reply = call(test->handle, "open_note_window", R"({"id": "n18a3f", "alwaysOnTop": null})");
  ASSERT_EQ(reply.kind, CommandReply::Kind::Json) << reply.text;
  EXPECT_EQ(reply.text, "null");
  ASSERT_EQ(test->record->built.size(), 1u);
  const auto& built = test->record->built[0];
  EXPECT_EQ(built.label, "note-n18a3f");
  // The id becomes both the suffix of the label and the note parameter of the page url.
  EXPECT_EQ(built.url, "index.html?note=n18a3f");
  EXPECT_EQ(built.options.title, "Quillet note");
  EXPECT_EQ(built.options.width, 320);
  EXPECT_EQ(built.options.height, 340);
  EXPECT_EQ(built.options.min_width, 220);
  EXPECT_EQ(built.options.min_height, 44);
  EXPECT_FALSE(built.options.max_width || built.options.max_height);
  EXPECT_FALSE(built.options.decorations);
  EXPECT_FALSE(built.options.always_on_top);
  EXPECT_TRUE(built.options.visible);
  EXPECT_TRUE(built.options.resizable);
  // Without geometry the window is built visible, so no show or other operation follows the build.
  EXPECT_TRUE(op_kinds(*test->record, "note-n18a3f").empty());
}

TEST(NoteWindowTest, ACollapsedNoteWithoutGeometryOpensAsHighAsItsBar) {
  // Only collapsed true lowers the starting height to 44, the same as the minimum height; false
  // and null keep 340.
  const std::pair<const char*, double> cases[] = {{R"({"id": "a", "collapsed": true})", 44},
                                                  {R"({"id": "a", "collapsed": false})", 340},
                                                  {R"({"id": "a", "collapsed": null})", 340}};
  for (const auto& [args, height] : cases) {
    SCOPED_TRACE(args);
    auto test = testing::make_test_app();
    ASSERT_EQ(call(test->handle, "open_note_window", args).text, "null");
    ASSERT_EQ(test->record->built.size(), 1u);
    EXPECT_EQ(test->record->built[0].options.width, 320);
    EXPECT_EQ(test->record->built[0].options.height, height);
    EXPECT_EQ(test->record->built[0].options.min_height, 44);
    EXPECT_TRUE(test->record->built[0].options.visible);
  }
}

TEST(NoteWindowTest, GeometryIsAppliedToTheHiddenWindowBeforeItShows) {
  // Geometry may come as an object with x, y, w and h or as an array in that order; the extra open
  // member of the object form does not change the result.
  for (const char* args :
       {R"({"id": "a", "alwaysOnTop": true, "geo": {"x": -5, "y": 7, "w": 640, "h": 680, "open": true}})",
        R"({"id": "a", "alwaysOnTop": true, "geo": [-5, 7, 640, 680]})"}) {
    SCOPED_TRACE(args);
    auto test = testing::make_test_app();
    ASSERT_EQ(call(test->handle, "open_note_window", args).text, "null");
    ASSERT_EQ(test->record->built.size(), 1u);
    EXPECT_FALSE(test->record->built[0].options.visible);
    EXPECT_TRUE(test->record->built[0].options.always_on_top);
    // Size, then position, then show: the window is built hidden and shown only after both are
    // set, here 640 by 680 at (-5, 7).
    ASSERT_EQ(test->record->ops.size(), 3u);
    const WindowOp& size = test->record->ops[0].op;
    const WindowOp& position = test->record->ops[1].op;
    EXPECT_EQ(size.kind, Kind::SetSize);
    EXPECT_EQ(std::make_pair(size.a, size.b), std::make_pair(std::int64_t{640}, std::int64_t{680}));
    EXPECT_EQ(position.kind, Kind::SetPosition);
    EXPECT_EQ(std::make_pair(position.a, position.b), std::make_pair(std::int64_t{-5}, std::int64_t{7}));
    EXPECT_EQ(test->record->ops[2].op.kind, Kind::Show);
  }
}

TEST(NoteWindowTest, AnOpenWindowIsOnlyBroughtForward) {
  auto test = testing::make_test_app();
  ASSERT_EQ(call(test->handle, "open_note_window", R"({"id": "a"})").text, "null");
  // Its operations fail: each is still sent and the command still succeeds.
  test->record->failing_windows.insert("note-a");
  CommandReply reply =
      call(test->handle, "open_note_window", R"({"id": "a", "alwaysOnTop": true, "geo": [1, 2, 3, 4]})");
  EXPECT_EQ(reply.text, "null");
  EXPECT_EQ(test->record->built.size(), 1u);
  // A second call for the same id builds nothing and ignores its alwaysOnTop and geo; it only
  // unminimizes, shows and focuses the window already open.
  EXPECT_EQ(op_kinds(*test->record, "note-a"), (std::vector<Kind>{Kind::Unminimize, Kind::Show, Kind::SetFocus}));
}

TEST(NoteWindowTest, FailuresOpenNothing) {
  auto test = testing::make_test_app();
  test->record->failing_builds.insert("note-broken");
  // Cases with nullptr check only that the reply is an error, not its text.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"id": "broken"})", "window build failed"},
      {R"({"id": "a b"})", "invalid window label `note-a b`: only letters, digits, '-', '/', ':' and '_' are allowed"},
      {R"({"id": 5})", "invalid args `id` for command `open_note_window`: invalid type integer, expected a string"},
      // "note-" would be a second page of the board.
      {R"({"id": ""})", "invalid args `id` for command `open_note_window`: an empty string, expected a note id"},
      {R"({"id": "a", "alwaysOnTop": "yes"})", nullptr},
      {R"({"id": "a", "geo": [1, 2, 3]})", nullptr},
      {R"({"id": "a", "geo": {"x": 10.5, "y": 0, "w": 1, "h": 1}})", nullptr},
      {R"({"id": "a", "geo": [0, 0, -1, 1]})", nullptr},
      {R"({"id": "a", "geo": "0,0,1,1"})", nullptr},
      {R"({"id": "a", "collapsed": 1})",
       "invalid args `collapsed` for command `open_note_window`: invalid type integer, expected a boolean"},
  };
  for (const auto& [args, text] : cases) {
    SCOPED_TRACE(args);
    CommandReply reply = call(test->handle, "open_note_window", args);
    EXPECT_EQ(reply.kind, CommandReply::Kind::Error);
    if (text != nullptr) {
      EXPECT_EQ(reply.text, text);
    }
  }
  // Checked once after all cases, which share one app: no failing call may leave a built window or
  // an operation behind.
  EXPECT_TRUE(test->record->built.empty());
  EXPECT_TRUE(test->record->ops.empty());
}

}  // namespace
}  // namespace quillet
