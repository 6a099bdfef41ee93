// The running instance's socket, spoken to directly with junk and with a real launch.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "host/plugins.h"
#include "host/testing/test_backend.h"
#include "single_instance/instance_message.h"
#include "support/test_support.h"

namespace {

using plugin_tests::ScopedEnv;
using plugin_tests::TempDir;

// Prefixes the body with its length as four big-endian bytes; a 5-byte body "hello" gets the
// header 00 00 00 05.
std::string frame_of(std::string_view body) {
  std::string frame;
  std::uint32_t size = static_cast<std::uint32_t>(body.size());
  for (int shift = 24; shift >= 0; shift -= 8) frame.push_back(static_cast<char>((size >> shift) & 0xFF));
  frame.append(body);
  return frame;
}

// Sends the bytes, half-closes, and returns what the instance answered before closing.
std::string talk(const std::filesystem::path& socket_path, const std::string& bytes) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // address was zero-initialised and at most sizeof - 1 bytes are copied, so sun_path stays
  // NUL-terminated.
  std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
  EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // MSG_NOSIGNAL makes a send to a closed peer fail instead of raising SIGPIPE in the test
  // process.
  EXPECT_EQ(::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  ::shutdown(fd, SHUT_WR);
  std::string answer;
  char chunk[64];
  ssize_t got;
  while ((got = ::recv(fd, chunk, sizeof chunk, 0)) > 0) answer.append(chunk, static_cast<std::size_t>(got));
  ::close(fd);
  return answer;
}

TEST(InstanceListener, RejectsMalformedLaunchesAndKeepsServing) {
  TempDir runtime;
  ScopedEnv env("XDG_RUNTIME_DIR", runtime.path().string());
  // The callback runs on a worker thread, so launches and caller are guarded by mutex and arrived
  // wakes the waiting test.
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<std::pair<std::vector<std::string>, std::string>> launches;
  std::thread::id caller;

  host::AppContext context;
  context.identity.identifier = "com.quillet.listentest";
  auto builder = host::testing::test_builder(std::make_shared<host::testing::TestBackend::Record>());
  builder.plugin(
      host::single_instance_plugin([&](const host::HostHandle&, std::vector<std::string> args, std::string cwd) {
        std::lock_guard lock(mutex);
        launches.emplace_back(std::move(args), std::move(cwd));
        caller = std::this_thread::get_id();
        arrived.notify_all();
      }));
  host::Result<host::App> app = builder.build(std::move(context));
  ASSERT_TRUE(app.ok()) << app.error();
  std::filesystem::path socket_path = runtime.path() / "com.quillet.listentest" / host::INSTANCE_SOCKET;

  // The cap case claims 0x7FFFFFFF bytes with no body. The truncated case keeps 10 bytes, the
  // 4-byte header plus 6 of the 21 body bytes it announces. The other rows are whole frames whose
  // JSON is malformed, of the wrong shape or followed by extra bytes.
  const std::pair<const char*, std::string> junk[] = {
      {"length above the cap", frame_of("").replace(0, 4, "\x7F\xFF\xFF\xFF")},
      {"truncated body", frame_of("{\"args\":[],\"cwd\":\"/\"}").substr(0, 10)},
      {"not JSON", frame_of("hello")},
      {"not an object", frame_of("[\"a\"]")},
      {"argument not a string", frame_of(R"({"args":["/bin/q",1],"cwd":"/"})")},
      {"argument a wide integer", frame_of(R"({"args":["/bin/q",100000000000000000000],"cwd":"/"})")},
      {"cwd missing", frame_of(R"({"args":["/bin/q"]})")},
      {"invalid UTF-8", frame_of("{\"args\":[\"\xFF\"],\"cwd\":\"/\"}")},
      {"half a surrogate pair", frame_of(R"({"args":["\udc00"],"cwd":"/"})")},
      {"NUL and junk after the object", frame_of(std::string(R"({"args":[],"cwd":"/"})") + '\0' + "junk")},
      {"a second object", frame_of(R"({"args":[],"cwd":"/"} {})")},
      // Under the frame cap, and deep enough to exhaust any stack a recursive parser runs on.
      {"nested three million deep",
       frame_of("{\"args\":[" + std::string(3'000'000, '[') + std::string(3'000'000, ']') + "],\"cwd\":\"/\"}")},
  };
  // Each junk frame must be closed unanswered, with no acknowledgement byte, and the listener must
  // still accept the next connection.
  for (const auto& [name, bytes] : junk) EXPECT_EQ(talk(socket_path, bytes), "") << name;

  // A control character past the writer's first 16 bytes of a text is escaped like any other.
  const std::string control = std::string(40, 'a') + "\x1d" + std::string(40, 'a');
  // A well-formed launch from the real encoder is acknowledged with the single kLaunchAck byte.
  std::string good = host::plugins::encode_launch({"/bin/q", "x.quillet", control}, "/home/u");
  EXPECT_EQ(talk(socket_path, good), std::string(1, host::plugins::kLaunchAck));
  std::unique_lock lock(mutex);
  // Waits up to 30 seconds for the callback, which runs on another thread after the
  // acknowledgement.
  ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(30), [&] { return !launches.empty(); }));
  // Only the good launch reached the callback, so none of the junk frames was delivered.
  ASSERT_EQ(launches.size(), 1u) << "junk never reaches the callback";
  EXPECT_EQ(launches[0].first, (std::vector<std::string>{"/bin/q", "x.quillet", control}));
  EXPECT_EQ(launches[0].second, "/home/u");
  EXPECT_NE(caller, std::this_thread::get_id()) << "the callback runs on a worker thread";
}

}  // namespace
