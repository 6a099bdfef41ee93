/*
 * Covers how paths handed to the app are filtered and delivered. handle_open_paths keeps existing
 * regular files whose name ends in the note extension, broadcasts them as one app-open-path event,
 * brings the main window forward and queues them for take_pending_open. second_launch_paths turns
 * a second launch's arguments into paths, and the single-instance callback and the open-URLs run
 * event feed into the same handling. The fixture reads events, window operations and open windows
 * from the test app's record.
 */
#include "files/open_paths.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "host/testing/test_backend.h"
#include "support/test_app.h"

namespace quillet {
namespace {

using host::WindowOp;
using Kind = host::WindowOp::Kind;

class OpenPathsTest : public ::testing::Test {
 protected:
  // Every fixture test starts with a main window open, which decides whether window operations
  // happen.
  void SetUp() override {
    test_ = testing::make_test_app();
    test_->record->windows.insert("main");
  }

  std::string regular_file(std::string_view name) {
    std::string path = dir_.file(name);
    // The content does not matter; only the file's existence, type and name are checked.
    std::ofstream(path) << "PK";
    return path;
  }

  std::vector<std::string> events_payloads() const {
    std::vector<std::string> payloads;
    for (const auto& e : test_->record->events) {
      // Each event must be app-open-path sent to all windows, with no target.
      EXPECT_EQ(e.event, "app-open-path");
      EXPECT_FALSE(e.target.has_value());
      payloads.push_back(e.payload_json);
    }
    return payloads;
  }

  std::vector<std::pair<std::string, Kind>> ops() const {
    std::vector<std::pair<std::string, Kind>> out;
    for (const auto& op : test_->record->ops) out.emplace_back(op.label, op.op.kind);
    return out;
  }

  static std::string json(const std::vector<std::string>& paths) {
    std::string out = "[";
    // Builds the expected JSON array by plain quoting with no escaping, so it suits only paths
    // without quotes or backslashes.
    for (const auto& p : paths) out += (out.size() > 1 ? ",\"" : "\"") + p + "\"";
    return out + "]";
  }

  // Bringing main forward means unminimize, then show, then focus, in that order.
  const std::vector<std::pair<std::string, Kind>> kBroughtForward = {
      {"main", Kind::Unminimize}, {"main", Kind::Show}, {"main", Kind::SetFocus}};

  testing::TempDir dir_;
  std::unique_ptr<testing::TestApp> test_;
};

TEST_F(OpenPathsTest, KeepsExistingRegularNoteFilesInOrder) {
  std::string upper = regular_file("Notes.QUILLET");
  std::string bak = regular_file("n.quillet.bak");
  std::filesystem::create_directory(dir_.file("x.quillet"));
  std::string target = regular_file("target.quillet");
  std::filesystem::create_symlink(target, dir_.file("link.quillet"));
  std::filesystem::create_symlink(dir_.file("gone.quillet"), dir_.file("dangling.quillet"));

  // Dropped: the missing file, the .bak name, the directory named like a note and the dangling
  // link. Kept, in input order: the upper-case extension and the link to a regular file, reported
  // under the link's own path.
  handle_open_paths(test_->handle, {dir_.file("missing.quillet"), upper, bak, dir_.file("x.quillet"),
                                    dir_.file("link.quillet"), dir_.file("dangling.quillet")});

  std::vector<std::string> kept = {upper, dir_.file("link.quillet")};
  EXPECT_EQ(events_payloads(), std::vector<std::string>{json(kept)});
  EXPECT_EQ(ops(), kBroughtForward);
  // take_pending_open hands over the queue and empties it.
  EXPECT_EQ(take_pending_open(test_->handle), kept);
  EXPECT_TRUE(take_pending_open(test_->handle).empty());
}

TEST_F(OpenPathsTest, SameFileTwiceIsAppendedTwice) {
  std::string path = regular_file("a.quillet");
  handle_open_paths(test_->handle, {path});
  // There is no deduplication within or across calls. The queue grows 1 + 2 = 3 and each call
  // sends its own event.
  handle_open_paths(test_->handle, {path, path});
  EXPECT_EQ(events_payloads(), (std::vector<std::string>{json({path}), json({path, path})}));
  EXPECT_EQ(take_pending_open(test_->handle), (std::vector<std::string>{path, path, path}));
}

TEST_F(OpenPathsTest, NothingPassingChangesNothing) {
  regular_file("a.txt");
  handle_open_paths(test_->handle, {dir_.file("a.txt"), dir_.file("missing.quillet")});
  // When nothing passes, including with an empty list, no event is sent, no window is touched and
  // nothing is queued.
  handle_open_paths(test_->handle, {});
  EXPECT_TRUE(test_->record->events.empty());
  EXPECT_TRUE(test_->record->ops.empty());
  EXPECT_TRUE(take_pending_open(test_->handle).empty());
}

TEST_F(OpenPathsTest, BoardClosedStillSendsTheEventAndKeepsThePath) {
  test_->record->windows.clear();
  test_->record->windows.insert("note-a");
  std::string path = regular_file("a.quillet");
  handle_open_paths(test_->handle, {path});
  EXPECT_EQ(events_payloads(), std::vector<std::string>{json({path})});
  // Without a main window no operation is attempted, even though a note window exists.
  EXPECT_TRUE(test_->record->ops.empty());
  EXPECT_EQ(take_pending_open(test_->handle), std::vector<std::string>{path});
}

TEST_F(OpenPathsTest, FailingEventAndWindowOperationsAreIgnored) {
  test_->record->fail_emit = true;
  test_->record->failing_windows.insert("main");
  std::string path = regular_file("a.quillet");
  handle_open_paths(test_->handle, {path});
  // Failures of emit and of main's operations stop neither the remaining operations nor the
  // queueing.
  EXPECT_EQ(ops(), kBroughtForward);
  EXPECT_EQ(take_pending_open(test_->handle), std::vector<std::string>{path});
}

TEST(SecondLaunchPathsTest, JoinsRelativeArgumentsAndDropsOptions) {
  struct Case {
    std::vector<std::string> args;
    std::string cwd;
    std::vector<std::string> paths;
  };
  // The first argument is the program and is skipped, as are options starting with -. A relative
  // argument is joined to cwd with one slash, unless cwd is empty or already ends in one, and an
  // empty argument gives cwd plus /. Nothing is normalized or expanded, ~ included, and existence
  // is not checked here.
  const Case cases[] = {
      {{"/Applications/Quillet", "-psn_0_42", "a.quillet", "/tmp/b.quillet"},
       "/Users/a",
       {"/Users/a/a.quillet", "/tmp/b.quillet"}},
      {{"Quillet", "a.quillet"}, "", {"a.quillet"}},
      {{"Quillet", "a.quillet"}, "/Users/a/", {"/Users/a/a.quillet"}},
      {{"Quillet", ""}, "/Users/a", {"/Users/a/"}},
      {{"Quillet", "./a.quillet", "~/b.quillet"}, "/Users/a", {"/Users/a/./a.quillet", "/Users/a/~/b.quillet"}},
      {{"Quillet"}, "/Users/a", {}},
      {{}, "/Users/a", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(second_launch_paths(c.args, c.cwd), c.paths);
}

TEST_F(OpenPathsTest, SecondLaunchThroughTheSingleInstanceCallback) {
  std::string a = regular_file("a.quillet");
  std::string b = regular_file("b.quillet");
  ASSERT_TRUE(test_->second_instance);
  // The relative a.quillet is resolved against the temporary directory and --flag is dropped,
  // before the same filtering and event as handle_open_paths.
  test_->second_instance(test_->handle, {"/usr/bin/Quillet", "--flag", "a.quillet", b}, dir_.path().string());
  EXPECT_EQ(events_payloads(), std::vector<std::string>{json({a, b})});
  EXPECT_EQ(ops(), kBroughtForward);
}

TEST_F(OpenPathsTest, OpenUrlsEventHandsOverLocalFiles) {
  std::string spaced = regular_file("b c.quillet");
  std::string local = regular_file("x.quillet");
  std::string encoded = "file://" + (dir_.path() / "b%20c.quillet").string();
  // Ready and exit-requested events bring no open event.
  on_run_event(test_->handle, host::ReadyEvent{});
  on_run_event(test_->handle, host::ExitRequestedEvent{});
  EXPECT_TRUE(test_->record->events.empty());

  on_run_event(test_->handle, host::OpenUrlsEvent{{encoded, "file://example" + local, "file://127.0.0.1" + local,
                                                   "file://localhost" + local}});
  EXPECT_EQ(events_payloads(), std::vector<std::string>{json({spaced, local})});
}

}  // namespace
}  // namespace quillet
