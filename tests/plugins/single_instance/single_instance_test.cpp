// Real processes: the instance probe run as the running instance and as later launches.
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <set>
#include <thread>

#include "host/plugins.h"
#include "host/unique_fd.h"
#include "single_instance/instance_message.h"
#include "support/child_process.h"
#include "support/test_support.h"

namespace {

using plugin_tests::ChildProcess;
using plugin_tests::TempDir;
using namespace std::chrono_literals;

// One bound for every wait on a child, so a stuck probe fails its test instead of hanging it.
constexpr auto kPatience = 30s;

// One launch as the running instance reports it: the forwarded argv, argv[0] included, and the
// working directory.
struct Received {
  std::vector<std::string> args;
  std::string cwd;
};

// Drops as many characters as "launch " has and parses the rest as a JSON object with an `args`
// array of strings and a `cwd` string. Text that is not JSON or not an object adds a non-fatal
// failure and yields an empty result.
Received parse_launch(const std::string& line) {
  Received out;
  rapidjson::Document doc;
  std::string json = line.substr(std::string("launch ").size());
  doc.Parse(json.c_str(), json.size());
  if (doc.HasParseError() || !doc.IsObject()) {
    ADD_FAILURE() << "not a launch line: " << line;
    return out;
  }
  // Copies are made with explicit lengths, so the strings are taken byte for byte, embedded zero
  // bytes included.
  for (const auto& arg : doc["args"].GetArray()) out.args.emplace_back(arg.GetString(), arg.GetStringLength());
  out.cwd.assign(doc["cwd"].GetString(), doc["cwd"].GetStringLength());
  return out;
}

// Each test gets its own temporary directory and a "run" directory inside it, given to the probe
// as XDG_RUNTIME_DIR, so no test can reach another test's instance or socket.
class SingleInstance : public ::testing::Test {
 protected:
  SingleInstance() : runtime_(temp_.path() / "run") { std::filesystem::create_directory(runtime_); }

  // argv[0] is the probe's path and the extra arguments follow it. PROBE_LAUNCHES is the number of
  // forwarded launches after which, as the tests expect, the running instance exits by itself.
  std::unique_ptr<ChildProcess> launch(std::vector<std::string> extra_args, int launches,
                                       const std::filesystem::path& cwd) {
    std::vector<std::string> argv{INSTANCE_PROBE};
    argv.insert(argv.end(), extra_args.begin(), extra_args.end());
    return std::make_unique<ChildProcess>(
        INSTANCE_PROBE, argv,
        std::map<std::string, std::string>{{"XDG_RUNTIME_DIR", runtime_.string()},
                                           {"PROBE_LAUNCHES", std::to_string(launches)}},
        cwd);
  }

  // Where the tests expect the running instance's socket; it lies under this fixture's runtime
  // directory.
  std::filesystem::path socket_path() const { return runtime_ / "com.quillet.probe" / host::INSTANCE_SOCKET; }

  TempDir temp_;
  std::filesystem::path runtime_;
};

// The first launch prints "ready" once it serves. The second launch must exit 0 without printing
// anything. The first then prints one launch line and, having been given a limit of 1, exits and
// removes its socket.
TEST_F(SingleInstance, RunningInstanceReceivesLaterLaunchArgumentsAndDirectoryUnchanged) {
  auto primary = launch({}, 1, temp_.path());
  ASSERT_EQ(primary->read_line(kPatience), "ready");

  // The directory name holds a space and non-ASCII bytes, so the cwd comparison shows the path
  // arrives unaltered.
  std::filesystem::path work = temp_.path() / "w\xC3\xB6rk dir";
  std::filesystem::create_directory(work);
  // The arguments cover an option, relative paths, an absolute path with spaces, an empty
  // argument, and, last, a name with a byte that is not valid UTF-8.
  std::vector<std::string> args{"--new-window",
                                "notes/a.quillet",
                                "./b.quillet",
                                "/tmp/\xC3\xBCn\xC3\xAF c\xC3\xB6"
                                "de/c.QUILLET",
                                "",
                                "bad\xFF.quillet"};
  auto second = launch(args, 1, work);
  EXPECT_EQ(second->wait_exit(kPatience), 0);
  // read_rest returns only once the pipe closes; empty output means this launch printed neither
  // "ready" nor a launch line.
  EXPECT_EQ(second->read_rest(kPatience), "") << "a later launch must not run the loop";

  std::optional<std::string> line = primary->read_line(kPatience);
  ASSERT_TRUE(line.has_value());
  Received got = parse_launch(*line);
  // The expected list starts with the probe's path, so the whole argv is checked, argv[0]
  // included.
  std::vector<std::string> expected{INSTANCE_PROBE};
  expected.insert(expected.end(), args.begin(), args.end());
  expected.back() = "bad\xEF\xBF\xBD.quillet";  // not UTF-8: repaired with U+FFFD
  EXPECT_EQ(got.args, expected);
  EXPECT_EQ(got.cwd, work.string());

  EXPECT_EQ(primary->wait_exit(kPatience), 0);
  EXPECT_FALSE(std::filesystem::exists(socket_path())) << "the running instance removes its socket at exit";
}

TEST_F(SingleInstance, APeerThatTricklesKeepsNoLaterLaunchWaiting) {
  auto primary = launch({}, 1, temp_.path());
  ASSERT_EQ(primary->read_line(kPatience), "ready");

  // A launch sent a byte a second, never its last one, until the later launch has ended.
  host::UniqueFd peer(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  // The value-initialised struct plus strncpy with size minus one leaves the path zero-terminated;
  // the short /tmp directory keeps the path within sun_path.
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket_path().c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(::connect(peer.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // later_ended stops the trickle. trickle_ran_out becomes true only if the trickle used up its
  // bytes before the later launch ended.
  std::atomic<bool> later_ended{false};
  std::atomic<bool> trickle_ran_out{false};
  std::thread trickle([&] {
    std::string frame = host::plugins::encode_launch({"/bin/q", "trickled.quillet"}, "/");
    // Stopping one byte short means the frame is never complete. At one byte a second, an N-byte
    // frame keeps the peer busy for about N-1 seconds. MSG_NOSIGNAL turns a closed socket into a
    // failed send instead of a SIGPIPE.
    for (std::size_t i = 0; i + 1 < frame.size() && !later_ended; ++i) {
      ::send(peer.get(), &frame[i], 1, MSG_NOSIGNAL);
      std::this_thread::sleep_for(1s);
    }
    trickle_ran_out = !later_ended;
  });

  auto later = launch({"later.quillet"}, 1, temp_.path());
  std::optional<int> status = later->wait_exit(kPatience);
  // Set only after the later launch has exited, so the peer keeps trickling for the whole of that
  // launch. The join comes before the checks so the thread stops using the atomics first.
  later_ended = true;
  trickle.join();
  EXPECT_EQ(status, 0) << later->read_rest(kPatience);
  EXPECT_FALSE(trickle_ran_out) << "the later launch was handled only once the trickling peer had stopped";

  // Only the later launch can arrive, because the trickled frame was never finished; with a limit
  // of 1 the instance then exits.
  std::optional<std::string> line = primary->read_line(kPatience);
  ASSERT_TRUE(line.has_value());
  EXPECT_EQ(parse_launch(*line).args, (std::vector<std::string>{INSTANCE_PROBE, "later.quillet"}));
  EXPECT_EQ(primary->wait_exit(kPatience), 0);
}

// A SIGKILLed instance leaves its socket file with nothing listening. Four launches then start at
// once, each given a limit of 3. Exactly one must take over as the instance and the other three
// must forward to it.
TEST_F(SingleInstance, RacingLaunchesOverAStaleSocketLeaveExactlyOneInstance) {
  auto killed = launch({}, 1, temp_.path());
  ASSERT_EQ(killed->read_line(kPatience), "ready");
  // SIGKILL gives the instance no chance to remove its socket, which the lstat below confirms.
  killed->kill_now(SIGKILL);
  struct stat st {};
  ASSERT_EQ(::lstat(socket_path().c_str(), &st), 0);
  ASSERT_TRUE(S_ISSOCK(st.st_mode)) << "a killed instance leaves its socket file behind";

  std::vector<std::unique_ptr<ChildProcess>> racers;
  // Each racer gets a distinct argument, so the forwarded arguments show who sent each launch.
  for (int i = 0; i < 4; ++i) racers.push_back(launch({"launch-" + std::to_string(i)}, 3, temp_.path()));

  // The one instance ends by itself after three launches; a second instance would wait forever.
  std::vector<std::string> outputs;
  for (auto& racer : racers) {
    EXPECT_EQ(racer->wait_exit(kPatience), 0);
    outputs.push_back(racer->read_rest(kPatience));
  }

  // The instance is the racer that printed something (its "ready" and launch lines); the first
  // racer with non-empty output is taken as the instance.
  auto primary = std::find_if(outputs.begin(), outputs.end(), [](const std::string& out) { return !out.empty(); });
  ASSERT_NE(primary, outputs.end());
  int primary_index = static_cast<int>(primary - outputs.begin());
  std::set<std::string> forwarded, expected;
  std::size_t start = 0;
  int ready = 0;
  // Each line of the instance's output is either "ready" or a launch line with the probe's path
  // and one racer's argument.
  while (start < primary->size()) {
    std::size_t end = primary->find('\n', start);
    std::string line = primary->substr(start, end - start);
    start = end + 1;
    if (line == "ready") {
      ++ready;
      continue;
    }
    Received got = parse_launch(line);
    ASSERT_EQ(got.args.size(), 2u);
    EXPECT_EQ(got.args[0], INSTANCE_PROBE);
    forwarded.insert(got.args[1]);
  }
  // The instance announced itself exactly once.
  EXPECT_EQ(ready, 1);
  // Each racer other than the instance must have printed nothing, and its argument is expected
  // among the forwarded ones.
  for (int i = 0; i < 4; ++i) {
    if (i == primary_index) continue;
    expected.insert("launch-" + std::to_string(i));
    EXPECT_EQ(outputs[i], "") << "racer " << i << " should have handed over";
  }
  // Compared as sets: the forwarded arguments are exactly those of the other racers, with none
  // missing and none extra.
  EXPECT_EQ(forwarded, expected);
}

}  // namespace
