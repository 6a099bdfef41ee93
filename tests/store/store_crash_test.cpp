/*
 * Runs the saving child again and again and kills it with SIGKILL at a random moment after its
 * first answered save. It then checks that the notes file still parses and holds every id the
 * child printed. The child's stdout comes back through a pipe, and only complete lines count as
 * answered saves. Answers pile up across all 40 rounds, which share one data folder, so each round
 * must also keep the notes of earlier rounds.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "host/testing/fixtures.h"
#include "host/unique_fd.h"
#include "store/json_file_read.h"
#include "store/note_files.h"

namespace quillet {
namespace {

namespace fs = std::filesystem;

// What the child printed before and after the kill, plus the wait status from waitpid.
struct ChildRun {
  std::string output;
  int status = 0;
};

// Starts the saving child, waits for its first answered save, kills it `delay` later, and returns
// what it printed.
ChildRun run_and_kill(const fs::path& data, const std::string& prefix, std::chrono::microseconds delay) {
  int pipe_fds[2];
  // O_CLOEXEC closes both original ends in the child at exec, while dup2 gives it a stdout copy
  // without that flag.
  EXPECT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
  host::UniqueFd read_end(pipe_fds[0]), write_end(pipe_fds[1]);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(write_end.get(), STDOUT_FILENO);
    ::execl(STORE_CRASH_CHILD, STORE_CRASH_CHILD, data.c_str(), prefix.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // The parent drops its write end so that reads reach end-of-file once the killed child's stdout
  // closes; otherwise the draining loop below would block forever.
  write_end.reset();
  ChildRun run;
  char buffer[4096];
  ssize_t got;
  // Reads until a newline has arrived, meaning at least one save answered, or until the pipe ends,
  // for instance when exec fails and the child exits with 127.
  while (run.output.find('\n') == std::string::npos && (got = ::read(read_end.get(), buffer, sizeof buffer)) > 0)
    run.output.append(buffer, static_cast<std::size_t>(got));
  // The kill lands somewhere inside later saves, at a random offset from the first answer.
  std::this_thread::sleep_for(delay);
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &run.status, 0);
  // The child is dead and reaped, so this drain stops at end-of-file.
  while ((got = ::read(read_end.get(), buffer, sizeof buffer)) > 0)
    run.output.append(buffer, static_cast<std::size_t>(got));
  return run;
}

TEST(StoreCrashTest, KilledWhileSavingTheFileHoldsEveryAnsweredSave) {
  host::testing::TempDir dir;
  const fs::path data = dir.path() / "data";
  std::random_device seed_source;
  const unsigned seed = seed_source();
  // A fresh seed each run, shown in failure messages, links a failure to its sequence of delays.
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delay_us(0, 30000);

  std::set<std::string> answered;
  for (int round = 0; round < 40; ++round) {
    ChildRun run = run_and_kill(data, "r" + std::to_string(round), std::chrono::microseconds(delay_us(random)));
    // Anything but death by SIGKILL means the child stopped on its own, such as after a failed
    // save.
    ASSERT_TRUE(WIFSIGNALED(run.status) && WTERMSIG(run.status) == SIGKILL) << "round " << round << " " << run.status;
    std::istringstream lines(run.output);
    std::string line;
    // Only whole lines count; a line cut short by the kill is left out.
    while (std::getline(lines, line))
      if (!lines.eof()) answered.insert(line);

    const fs::path notes = data / "notes.json";
    // With no file yet, no round so far may have seen an answered save.
    if (!fs::exists(notes)) {
      ASSERT_TRUE(answered.empty()) << "round " << round;
      continue;
    }
    auto text = read_utf8_file(notes);
    ASSERT_TRUE(text.ok()) << text.error();
    auto parsed = parse_json_text(text.value().view());
    ASSERT_TRUE(parsed.ok()) << "round " << round << ": " << parsed.error();
    std::set<std::string> stored;
    // note_id is dereferenced, so every stored note is expected to carry an id.
    for (const auto& note : parsed.value().document()["notes"].GetArray()) stored.insert(std::string(*note_id(note)));
    // Every id answered in this round or any earlier one must still be in the file.
    for (const std::string& id : answered) ASSERT_EQ(stored.count(id), 1u) << "round " << round << " lost " << id;
  }
  // Each round waits for a first line, so an empty set means the child never answered a save.
  EXPECT_FALSE(answered.empty());
}

}  // namespace
}  // namespace quillet
