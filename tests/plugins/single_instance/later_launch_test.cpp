// A later launch against a stand-in for the running instance: the test holds the lock and plays
// the socket's side by hand.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <future>
#include <thread>

#include "host/plugins.h"
#include "host/testing/test_backend.h"
#include "single_instance/instance_message.h"
#include "support/test_support.h"

namespace {

using plugin_tests::ScopedEnv;
using plugin_tests::TempDir;
using namespace std::chrono_literals;

// Also the instance folder's name under the runtime directory set in the fixture.
constexpr const char* kIdentifier = "com.quillet.latertest";

class LaterLaunch : public ::testing::Test {
 protected:
  // Members are built in declaration order, so runtime_ exists before env_ and dir_ use its path.
  // The folder is made private, and an exclusive non-blocking flock on instance.lock makes a build
  // here find an instance already holding the lock. The lock lasts until the destructor closes it.
  LaterLaunch() : env_("XDG_RUNTIME_DIR", runtime_.path().string()), dir_(runtime_.path() / kIdentifier) {
    std::filesystem::create_directory(dir_);
    ::chmod(dir_.c_str(), 0700);
    lock_ = ::open((dir_ / "instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    EXPECT_EQ(::flock(lock_, LOCK_EX | LOCK_NB), 0);
  }
  ~LaterLaunch() override { ::close(lock_); }

  std::filesystem::path socket_path() const { return dir_ / host::INSTANCE_SOCKET; }

  // A socket bound at the path; listening, or left behind as by a killed instance.
  int bind_socket(bool listening) {
    // When not listening, the socket is only bound, so connections to the path are refused, as
    // with one left behind by a killed instance. Closing the descriptor leaves the socket file on
    // disk.
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket_path().c_str(), sizeof address.sun_path - 1);
    EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    if (listening) {
      EXPECT_EQ(::listen(fd, 4), 0);
    }
    return fd;
  }

  // The arguments and cwd are fixed so the launch handed over can be checked; the callback records
  // a failure if a later launch ever serves one.
  static host::Result<host::App> build_later_launch() {
    host::AppContext context;
    context.identity.identifier = kIdentifier;
    auto builder = host::testing::test_builder(std::make_shared<host::testing::TestBackend::Record>());
    builder.args({"/opt/quillet/quillet", "-v", "a b.quillet"}).cwd("/home/u");
    builder.plugin(host::single_instance_plugin([](const host::HostHandle&, std::vector<std::string>, std::string) {
      ADD_FAILURE() << "a later launch never serves launches";
    }));
    return builder.build(std::move(context));
  }

  TempDir runtime_;
  ScopedEnv env_;
  std::filesystem::path dir_;
  int lock_ = -1;
};

// A connection within a generous time, or -1.
int accept_within(int server, std::chrono::milliseconds timeout) {
  // Returns -1 if nothing arrives within the timeout or poll fails, so a test can ASSERT on it
  // instead of blocking in accept.
  pollfd ready{server, POLLIN, 0};
  if (::poll(&ready, 1, static_cast<int>(timeout.count())) != 1) return -1;
  return ::accept(server, nullptr, nullptr);
}

// MSG_WAITALL waits for the whole header and then the whole body, whose length decode_frame_length
// reads from the header.
std::string read_frame_body(int fd) {
  unsigned char header[host::plugins::kFrameHeaderBytes];
  EXPECT_EQ(::recv(fd, header, sizeof header, MSG_WAITALL), static_cast<ssize_t>(sizeof header));
  std::string body(host::plugins::decode_frame_length(header), '\0');
  EXPECT_EQ(::recv(fd, body.data(), body.size(), MSG_WAITALL), static_cast<ssize_t>(body.size()));
  return body;
}

TEST_F(LaterLaunch, RetriesUntilTheInstanceListensAndAnswers) {
  ::close(bind_socket(false));  // refused until the instance is ready
  // The later launch keeps retrying, so it is built on another thread while this thread plays the
  // instance.
  auto later = std::async(std::launch::async, build_later_launch);
  std::this_thread::sleep_for(200ms);  // lets the later launch meet the refused socket first
  ASSERT_TRUE(std::filesystem::exists(socket_path())) << "a later launch never removes the socket";

  // The test itself swaps the stale socket for a listening one at the same path.
  ASSERT_EQ(::unlink(socket_path().c_str()), 0);
  int server = bind_socket(true);
  // The first connection is dropped unanswered, as by an instance that is ending.
  int dropped = accept_within(server, 30s);
  ASSERT_GE(dropped, 0);
  read_frame_body(dropped);
  ::close(dropped);

  int peer = accept_within(server, 30s);
  ASSERT_GE(peer, 0);
  std::optional<host::plugins::Launch> launch = host::plugins::decode_launch(read_frame_body(peer));
  ASSERT_TRUE(launch.has_value());
  EXPECT_EQ(launch->args, (std::vector<std::string>{"/opt/quillet/quillet", "-v", "a b.quillet"}));
  EXPECT_EQ(launch->cwd, "/home/u");
  // The single acknowledgement byte completes the handover.
  EXPECT_EQ(::send(peer, &host::plugins::kLaunchAck, 1, MSG_NOSIGNAL), 1);
  ::close(peer);
  ::close(server);

  host::Result<host::App> app = later.get();
  ASSERT_TRUE(app.ok()) << app.error();
  // A handed-over launch ends the build with code 0 instead of running an instance.
  EXPECT_EQ(app.value().ended(), 0);
}

TEST_F(LaterLaunch, FailsTheBuildWhenNoInstanceEverAnswers) {
  ::close(bind_socket(false));
  // Nothing ever listens, so the build fails. Its error carries the socket path and the connect
  // error text.
  host::Result<host::App> app = build_later_launch();
  ASSERT_FALSE(app.ok());
  EXPECT_EQ(app.error(),
            "single-instance: could not hand this launch over to the running instance: cannot connect to " +
                socket_path().string() + ": Connection refused");
  EXPECT_TRUE(std::filesystem::exists(socket_path())) << "a later launch never removes the socket";
}

}  // namespace
