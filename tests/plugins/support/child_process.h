#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace plugin_tests {

// A child process with its standard output on a pipe. Killed and reaped on destruction.
class ChildProcess {
 public:
  // argv[0] is passed as given; `env` entries replace or add to this process's environment.
  ChildProcess(const std::string& program, const std::vector<std::string>& argv,
               const std::map<std::string, std::string>& env, const std::filesystem::path& cwd);
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  pid_t pid() const { return pid_; }
  // Exit status once the process has ended (none if it was killed by a signal or the wait timed out).
  std::optional<int> wait_exit(std::chrono::milliseconds timeout);
  bool running();
  // One line of output without its line break; none at end of output or on timeout.
  std::optional<std::string> read_line(std::chrono::milliseconds timeout);
  // Everything left on the output until it closes.
  std::string read_rest(std::chrono::milliseconds timeout);
  void kill_now(int signal);

 private:
  bool fill(std::chrono::steady_clock::time_point deadline);

  pid_t pid_ = -1;
  int out_fd_ = -1;
  bool reaped_ = false;
  int status_ = 0;
  std::string buffer_;
};

}  // namespace plugin_tests
