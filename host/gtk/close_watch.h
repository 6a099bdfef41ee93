#pragma once

#include <chrono>
#include <optional>

namespace host::gtk {

// Whether a closing page still makes progress, from what the host can see of it. A page that keeps
// handling its input, making or finishing calls, or that is busy inside one long task (its web
// process's main thread gets CPU time while the page cannot answer), is waited for; only silence, or
// one task that burns more than a given budget of CPU time with nothing to show for it, gives up.
// Budgets are CPU time, not wall time, so a loaded machine stretches them instead of tripping them.
class CloseWatch {
 public:
  using Clock = std::chrono::steady_clock;

  struct Limits {
    // Nothing at all: no page progress, no CPU time in the page's main thread.
    Clock::duration silence;
    // CPU time spent while the page could not answer, since its last visible progress; none: no limit.
    std::optional<std::chrono::nanoseconds> busy;
  };

  explicit CloseWatch(Clock::time_point now) : last_progress_(now), last_look_(now) {}

  // The page did something the host can see: a step of the close, its progress count moved, a call
  // of its arrived or was answered.
  void progressed(Clock::time_point now);
  // A periodic look. `page_waiting`: a question to the page has stayed unanswered since the previous
  // look. `cpu`: the main-thread CPU time of the web process, when it can be read; without it an
  // unanswered page is taken as busy and its budget is counted in wall time.
  void looked(Clock::time_point now, bool page_waiting, std::optional<std::chrono::nanoseconds> cpu);
  bool given_up(Clock::time_point now, const Limits& limits) const;

 private:
  Clock::time_point last_progress_;
  Clock::time_point last_look_;
  std::optional<std::chrono::nanoseconds> last_cpu_;
  std::chrono::nanoseconds busy_{0};
};

}  // namespace host::gtk
