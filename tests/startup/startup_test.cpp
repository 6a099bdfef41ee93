/*
 * Tests startup wiring and its argument helpers. make_test_app builds the app and logs plugin
 * setup order. Running the app through its ready event hands the launch paths to the page as one
 * event. launch_paths and restart_args are checked as plain functions on argument lists.
 */
#include "startup/startup.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "config/app_context.h"
#include "files/open_paths.h"
#include "host/testing/test_backend.h"
#include "support/test_app.h"

namespace quillet {
namespace {

TEST(StartupTest, RegistersPluginsAfterStatesAndInstallsTheHandlers) {
  auto test = testing::make_test_app();
  // Set up during the build in registration order, with both states already managed.
  EXPECT_EQ(*test->plugin_log,
            (std::vector<std::string>{"single-instance", "dialog", "opener", "updater", "process", "global-shortcut"}));
  EXPECT_TRUE(test->second_instance);
  EXPECT_TRUE(test->handle.shared().command_handler);
  EXPECT_TRUE(test->handle.shared().setup);
  EXPECT_TRUE(test->handle.shared().exit_on_signals);
  // With nothing queued to open, the command answers an empty JSON array.
  EXPECT_EQ(host::testing::call(test->handle, "take_pending_open", "").text, "[]");
}

// Restores the working directory when the test ends.
class ScopedCwd {
 public:
  explicit ScopedCwd(const std::filesystem::path& dir) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(dir);
  }
  ~ScopedCwd() { std::filesystem::current_path(old_); }

 private:
  std::filesystem::path old_;
};

TEST(StartupTest, BoardOpensThenSetupHandsOverTheArgumentsAfterTheProgramPath) {
  testing::TempDir dir;
  ScopedCwd cwd(dir.path());
  // All four files exist in the working directory, so the relative arguments name real files.
  for (const char* name : {"abs.quillet", "-o.quillet", "rel.quillet", "prog.quillet"}) std::ofstream(name) << "PK";
  std::string absolute = dir.file("abs.quillet");

  auto test = testing::make_test_app({dir.file("prog.quillet"), absolute, "-o.quillet", "rel.quillet", "--verbose"},
                                     build_app_context());
  std::vector<std::string> run_events;
  test->handle.exit(0);  // the in-memory loop then ends right after the ready sequence
  int status = test->app->run([&](const host::HostHandle& handle, const host::RunEvent& event) {
    run_events.push_back(std::holds_alternative<host::ReadyEvent>(event) ? "ready" : "other");
    on_run_event(handle, event);
  });

  EXPECT_EQ(status, 0);
  EXPECT_EQ(test->record->windows, std::set<std::string>{"main"});
  // Exactly one event: the list of paths handed to the page.
  ASSERT_EQ(test->record->events.size(), 1u);
  // Options are not dropped and relative paths are tested against the process's own directory.
  EXPECT_EQ(test->record->events[0].payload_json, "[\"" + absolute + "\",\"-o.quillet\",\"rel.quillet\"]");
  EXPECT_EQ(run_events.front(), "ready");
}

TEST(StartupTest, LaunchPathsAreTheArgumentsAfterTheProgramPathAsText) {
  EXPECT_EQ(launch_paths({}), std::vector<std::string>{});
  EXPECT_EQ(launch_paths({"/usr/bin/Quillet"}), std::vector<std::string>{});
  // Everything after the first argument is kept, including empty and option-like entries. Only the
  // invalid byte is replaced.
  EXPECT_EQ(launch_paths({"Quillet", "-psn_0_1", "", "a b.quillet", "n\xFF.quillet"}),
            (std::vector<std::string>{"-psn_0_1", "", "a b.quillet", "n\xEF\xBF\xBD.quillet"}));
}

TEST(StartupTest, ARestartKeepsTheLaunchArgumentsButTheNoteFiles) {
  EXPECT_EQ(restart_args({}), std::vector<std::string>{});
  // The first argument is always kept, even when it ends in .quillet.
  EXPECT_EQ(restart_args({"/opt/q/Quillet.quillet"}), std::vector<std::string>{"/opt/q/Quillet.quillet"});
  // Note files are dropped whether they end in .quillet in any letter case, are file URLs, or hold
  // invalid bytes. Other arguments, including notes.txt and the empty one, stay in order.
  EXPECT_EQ(restart_args({"/usr/bin/Quillet", "--automation", "/home/u/a.quillet", "B.QUILLET", "-o.quillet",
                          "file:///tmp/c.quillet", "n\xFF.quillet", "notes.txt", ""}),
            (std::vector<std::string>{"/usr/bin/Quillet", "--automation", "notes.txt", ""}));
}

TEST(StartupTest, LaunchWithoutArgumentsOpensNothing) {
  auto test = testing::make_test_app({"/usr/bin/Quillet"});
  test->handle.exit(0);
  EXPECT_EQ(test->app->run(on_run_event), 0);
  EXPECT_TRUE(test->record->events.empty());
  // With no paths to open, no backend operation is recorded either.
  EXPECT_TRUE(test->record->ops.empty());
}

}  // namespace
}  // namespace quillet
