/*
 * Keeps the two measures a give-up rests on: when progress was last seen, and how much CPU time an
 * unanswered page has burnt since then.
 */
#include "close_watch.h"

namespace host::gtk {

void CloseWatch::progressed(Clock::time_point now) {
  last_progress_ = now;
  busy_ = std::chrono::nanoseconds{0};
}

void CloseWatch::looked(Clock::time_point now, bool page_waiting, std::optional<std::chrono::nanoseconds> cpu) {
  std::chrono::nanoseconds spent{0};
  // spent is the CPU growth since the previous look. A first reading or a drop counts nothing, and
  // without a reading the wall time since the last look is used instead.
  if (cpu && last_cpu_ && *cpu > *last_cpu_) spent = *cpu - *last_cpu_;
  if (!cpu) spent = std::chrono::duration_cast<std::chrono::nanoseconds>(now - last_look_);
  if (page_waiting && spent.count() > 0) {
    busy_ += spent;
    // Busy time also resets the silence clock, so while the page burns CPU only the busy budget
    // can end the wait.
    last_progress_ = now;
  }
  last_cpu_ = cpu;
  last_look_ = now;
}

bool CloseWatch::given_up(Clock::time_point now, const Limits& limits) const {
  return now - last_progress_ > limits.silence || (limits.busy && busy_ > *limits.busy);
}

}  // namespace host::gtk
