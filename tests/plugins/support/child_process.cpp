/*
 * Starts a program in a forked child whose standard output goes to a pipe, with a merged
 * environment and a chosen working directory, and lets tests read that output and wait for the
 * child against deadlines. The constructor prepares everything, forks and execs. After that, fill
 * moves pipe data into buffer_, which read_line and read_rest consume. running, wait_exit,
 * kill_now and the destructor share pid_, status_ and reaped_ so that the child is reaped only
 * once. Standard input and standard error stay those of the test process.
 */
#include "support/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <thread>
#include <utility>

extern char** environ;

namespace plugin_tests {

namespace {

// Returns pointers into `texts` followed by the nullptr that execve needs to end each array;
// `texts` must outlive the result and must not change size.
std::vector<char*> pointers(std::vector<std::string>& texts) {
  std::vector<char*> out;
  for (std::string& text : texts) out.push_back(text.data());
  out.push_back(nullptr);
  return out;
}

}  // namespace

// Keeps each inherited variable whose name is not a key of `env`, then appends `env`, so a given
// key replaces the inherited one (PATH=/a becomes PATH=/b when env holds PATH). All of this is
// built before fork so the child only calls dup2, chdir and execve.
ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& argv,
                           const std::map<std::string, std::string>& env, const std::filesystem::path& cwd) {
  std::vector<std::string> args = argv;
  std::vector<std::string> vars;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    if (env.count(text.substr(0, text.find('='))) == 0) vars.push_back(text);
  }
  for (const auto& [key, value] : env) vars.push_back(key + "=" + value);
  std::vector<char*> arg_ptrs = pointers(args);
  std::vector<char*> env_ptrs = pointers(vars);
  std::string dir = cwd.native();

  int pipe_fds[2];
  // O_CLOEXEC on both ends means the exec drops the original descriptors and keeps only the
  // dup2'ed stdout, which does not inherit the flag; children forked later do not keep the write
  // end open.
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    // Only async-signal-safe calls between fork and exec.
    ::dup2(pipe_fds[1], STDOUT_FILENO);
    // Exit status 126 marks a failed chdir and 127 a failed execve, so wait_exit can tell these
    // apart from the program's own statuses.
    if (::chdir(dir.c_str()) != 0) ::_exit(126);
    ::execve(program.c_str(), arg_ptrs.data(), env_ptrs.data());
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  // The parent closed its write end just above; without that, reads would never see end of output
  // after the child exits.
  out_fd_ = pipe_fds[0];
}

// A child that was never reaped is killed and waited for, so a failing test leaves neither a stray
// process nor a zombie.
ChildProcess::~ChildProcess() {
  if (!reaped_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, &status_, 0);
  }
  ::close(out_fd_);
}

// A non-blocking waitpid stores the status on the first call that finds the child ended; after
// that this returns false without asking again.
bool ChildProcess::running() {
  if (reaped_) return false;
  if (::waitpid(pid_, &status_, WNOHANG) == pid_) reaped_ = true;
  return !reaped_;
}

// Polls every 10 ms. A timeout gives none, and so does death by a signal, which means a child
// ended by SIGKILL reads as none, not as a number.
std::optional<int> ChildProcess::wait_exit(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (running()) {
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (!WIFEXITED(status_)) return std::nullopt;
  return WEXITSTATUS(status_);
}

// Waits with no timeout, so a signal that does not end the child blocks here.
void ChildProcess::kill_now(int signal) {
  ::kill(pid_, signal);
  ::waitpid(pid_, &status_, 0);
  reaped_ = true;
}

// Does at most one read of up to 4096 bytes. It returns false when the deadline has passed, when
// poll times out or fails, and at end of output or a read error. The remaining time is truncated
// to whole milliseconds, so less than 1 ms left counts as none.
bool ChildProcess::fill(std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return false;
  pollfd fd{out_fd_, POLLIN, 0};
  if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) return false;
  char chunk[4096];
  ssize_t got = ::read(out_fd_, chunk, sizeof chunk);
  if (got <= 0) return false;
  buffer_.append(chunk, static_cast<std::size_t>(got));
  return true;
}

// Lines already buffered are returned before any further read. A final fragment without a line
// break stays in buffer_ on timeout or end of output, where read_rest still finds it.
std::optional<std::string> ChildProcess::read_line(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (true) {
    std::size_t end = buffer_.find('\n');
    if (end != std::string::npos) {
      std::string line = buffer_.substr(0, end);
      buffer_.erase(0, end + 1);
      return line;
    }
    if (!fill(deadline)) return std::nullopt;
  }
}

// Reads until end of output or the deadline, then hands over everything buffered, including an
// unterminated last line, and leaves the buffer empty.
std::string ChildProcess::read_rest(std::chrono::milliseconds timeout) {
  auto deadline = std::chrono::steady_clock::now() + timeout;
  while (fill(deadline)) {
  }
  return std::exchange(buffer_, {});
}

}  // namespace plugin_tests
