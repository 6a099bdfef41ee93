/*
 * A self-pipe carries each termination signal from the handler to a detached thread. That thread
 * waits for the first signal, then posts `request` to the main loop. After that it keeps posting
 * small tasks that stamp when the main loop last ran one. `end_on_signals` opens the pipe and
 * starts the thread before it installs the handler, and it refuses a second call.
 * `end_on_signals_done` ends the watch.
 */
#include "end_signals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <memory>

#include "host/detached_thread.h"
#include "main_thread.h"

namespace host::gtk {

namespace {

using namespace std::chrono_literals;

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
// How often a main loop that is asked to end is asked whether it still answers.
constexpr auto kLook = 250ms;

// The pipe from the signal handler to the thread that takes the signals; one per process.
int pipe_ends[2] = {-1, -1};
std::atomic<bool> watching{true};

// Only async-signal-safe calls are made here. It writes one byte per signal into the non-blocking
// pipe, and a full pipe drops the byte, since the reader only needs to wake. errno is put back so
// the interrupted code sees its own.
void on_signal(int number) {
  int saved = errno;
  auto byte = static_cast<unsigned char>(number);
  (void)!write(pipe_ends[1], &byte, 1);
  errno = saved;
}

// True once a signal came within `wait`, all of those that came read.
bool signal_within(std::chrono::milliseconds wait) {
  pollfd readable{pipe_ends[0], POLLIN, 0};
  if (poll(&readable, 1, static_cast<int>(wait.count())) <= 0) return false;
  unsigned char bytes[16];
  // Up to 16 waiting bytes are taken in one read, so signals that came together count as one.
  return read(pipe_ends[0], bytes, sizeof bytes) > 0;
}

void take_signals(const std::function<void()>& request, std::chrono::seconds silence) {
  while (!signal_within(24h)) {
  }
  // The counter is shared so that stamps still queued when this thread returns write to live
  // memory.
  auto answered = std::make_shared<std::atomic<std::chrono::steady_clock::rep>>(0);
  auto asked = std::chrono::steady_clock::now();
  post_to_main(request);
  for (;;) {
    if (signal_within(kLook)) post_to_main(request);
    auto now = std::chrono::steady_clock::now();
    post_to_main([answered] { answered->store(std::chrono::steady_clock::now().time_since_epoch().count()); });
    auto last = std::chrono::steady_clock::time_point(std::chrono::steady_clock::duration(answered->load()));
    if (!watching.load()) return;
    // The silence is measured from the later of the last stamp and the first request. With silence
    // 10 s and a main loop blocked from the request at t=100, the pass near t=110.25 exits.
    if (now - std::max(last, asked) > silence) {
      std::fprintf(stderr, "the main loop has not answered for %lld s since the program was asked to end; ending now\n",
                   static_cast<long long>(silence.count()));
      std::fflush(stderr);
      _exit(1);
    }
  }
}

}  // namespace

Result<void> end_on_signals(std::function<void()> request, std::chrono::seconds silence) {
  if (pipe_ends[0] != -1) return fail("termination signals are taken already");
  if (pipe2(pipe_ends, O_CLOEXEC | O_NONBLOCK) != 0) return fail("no pipe for termination signals");
  Result<void> started =
      spawn_detached_thread([request = std::move(request), silence] { take_signals(request, silence); });
  if (!started) return started;
  struct sigaction action {};
  action.sa_handler = on_signal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (int number : kSignals) sigaction(number, &action, nullptr);
  return {};
}

void end_on_signals_done() { watching = false; }

}  // namespace host::gtk
