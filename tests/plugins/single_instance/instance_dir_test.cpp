// The per-user instance folder, checked in-process through a build of the plugin, and with the
// instance probe as the running instance and a later launch.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "host/plugins.h"
#include "host/testing/test_backend.h"
#include "support/child_process.h"
#include "support/test_support.h"

namespace {

using plugin_tests::ChildProcess;
using plugin_tests::ScopedEnv;
using plugin_tests::TempDir;

// Also the instance folder's name under the runtime directory.
constexpr const char* kIdentifier = "com.quillet.dirtest";

// Builds in-process with a no-op launch callback. The tests only look at whether the build
// succeeds and what it leaves on disk.
host::Result<host::App> build_with_plugin() {
  host::AppContext context;
  context.identity.identifier = kIdentifier;
  auto builder = host::testing::test_builder(std::make_shared<host::testing::TestBackend::Record>());
  builder.plugin(host::single_instance_plugin([](const host::HostHandle&, std::vector<std::string>, std::string) {}));
  return builder.build(std::move(context));
}

// lstat rather than stat, so a symbolic link reports its own type instead of its target's. A
// failed call is recorded and a zero mode is returned.
mode_t mode_of(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0);
  return st.st_mode;
}

struct UnsafeDir {
  const char* name;
  void (*make)(const std::filesystem::path& dir);
  const char* error;
};

// Each case puts something unfit at the instance folder's path before the build, and expects the
// build to fail with that case's reason and no socket created.
TEST(InstanceDir, RefusesAFolderThatIsNotPrivateToTheUser) {
  const UnsafeDir cases[] = {
      {"group bits",
       [](const std::filesystem::path& dir) {
         // 0750 grants the group read and search, enough to be refused.
         std::filesystem::create_directory(dir);
         ::chmod(dir.c_str(), 0750);
       },
       "is open to other users (mode 0750)"},
      {"other bits",
       [](const std::filesystem::path& dir) {
         // 0701 grants others search alone, which is still refused.
         std::filesystem::create_directory(dir);
         ::chmod(dir.c_str(), 0701);
       },
       "is open to other users (mode 0701)"},
      {"symbolic link to a private folder",
       [](const std::filesystem::path& dir) {
         // The target is private (0700), so only the link itself makes the folder unfit.
         std::filesystem::path target = dir.parent_path() / "elsewhere";
         std::filesystem::create_directory(target);
         ::chmod(target.c_str(), 0700);
         std::filesystem::create_directory_symlink(target, dir);
       },
       "is a symbolic link"},
      {"regular file", [](const std::filesystem::path& dir) { std::ofstream(dir) << "x"; }, "is not a directory"},
  };
  // A fresh runtime directory per case, so one case's leftovers never reach the next.
  for (const UnsafeDir& c : cases) {
    TempDir runtime;
    ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().string());
    std::filesystem::path dir = runtime.path() / kIdentifier;
    c.make(dir);

    host::Result<host::App> app = build_with_plugin();
    ASSERT_FALSE(app.ok()) << c.name;
    EXPECT_EQ(app.error(), "single-instance: the instance directory " + dir.string() + " " + c.error) << c.name;
    EXPECT_FALSE(std::filesystem::exists(dir / host::INSTANCE_SOCKET)) << c.name;
  }
}

TEST(InstanceDir, WithoutRuntimeDirUsesAPrivateFolderUnderTheTemporaryDirectory) {
  TempDir tmp;
  ScopedEnv runtime("XDG_RUNTIME_DIR", std::nullopt);
  ScopedEnv tmpdir("TMPDIR", tmp.path().string());
  // The fallback folder is "<identifier>-<effective uid>" under TMPDIR, for example
  // com.quillet.dirtest-1000 for uid 1000.
  std::filesystem::path dir = tmp.path() / (std::string(kIdentifier) + "-" + std::to_string(::geteuid()));
  {
    // Scoped so the App is destroyed before the check after the block, which expects the socket to
    // be gone.
    host::Result<host::App> app = build_with_plugin();
    ASSERT_TRUE(app.ok()) << app.error();
    // Nothing else holds the instance, so this build becomes the running one and has not ended.
    EXPECT_FALSE(app.value().ended());
    EXPECT_TRUE(S_ISDIR(mode_of(dir)));
    EXPECT_EQ(mode_of(dir) & 0777, 0700u);
    mode_t socket_mode = mode_of(dir / host::INSTANCE_SOCKET);
    EXPECT_TRUE(S_ISSOCK(socket_mode));
    EXPECT_EQ(socket_mode & 0777, 0600u);
  }
  EXPECT_FALSE(std::filesystem::exists(dir / host::INSTANCE_SOCKET)) << "removed when the application goes";
}

TEST(InstanceDir, ARuntimeFolderTooLongForTheSocketGivesWayToTheTemporaryDirectory) {
  using namespace std::chrono_literals;
  TempDir temp;
  // A 120-character folder name makes the socket path longer than sockaddr_un's sun_path (108
  // bytes on Linux), so even this private 0700 folder cannot hold the socket and TMPDIR is used.
  std::filesystem::path runtime = temp.path() / std::string(120, 'r');
  std::filesystem::create_directory(runtime);
  ::chmod(runtime.c_str(), 0700);
  std::filesystem::path tmp = temp.path() / "t";
  std::filesystem::create_directory(tmp);
  std::map<std::string, std::string> env{{"XDG_RUNTIME_DIR", runtime.string()}, {"TMPDIR", tmp.string()}};
  // Each probe gets its own path as argv[0], the shared environment and temp.path() as its working
  // directory.
  auto launch = [&](std::vector<std::string> argv) {
    argv.insert(argv.begin(), INSTANCE_PROBE);
    return std::make_unique<ChildProcess>(INSTANCE_PROBE, argv, env, temp.path());
  };

  // The first probe becomes the running instance and prints "ready" once its socket exists.
  auto running = launch({});
  ASSERT_EQ(running->read_line(30s), "ready");
  std::filesystem::path dir = tmp / ("com.quillet.probe-" + std::to_string(::geteuid()));
  EXPECT_TRUE(S_ISSOCK(mode_of(dir / host::INSTANCE_SOCKET)));

  // The second probe hands its arguments over and exits 0. The running one prints them with the
  // later launch's cwd, then ends because it expects one launch.
  auto later = launch({"a.quillet"});
  EXPECT_EQ(later->wait_exit(30s), 0);
  EXPECT_EQ(running->read_line(30s),
            "launch {\"args\":[\"" INSTANCE_PROBE "\",\"a.quillet\"],\"cwd\":\"" + temp.path().string() + "\"}");
  EXPECT_EQ(running->wait_exit(30s), 0);
}

}  // namespace
