#include "close_watch.h"

#include <gtest/gtest.h>

namespace host::gtk {
namespace {

using namespace std::chrono_literals;
using Clock = CloseWatch::Clock;

constexpr CloseWatch::Limits kLimits{10s, 60s};

// Looks every quarter second for `span`, the page's main thread spending `cpu_per_look` each time.
Clock::time_point look_for(CloseWatch& watch, Clock::time_point from, Clock::duration span, bool page_waiting,
                           std::optional<std::chrono::nanoseconds>& cpu, std::chrono::nanoseconds cpu_per_look) {
  Clock::time_point at = from;
  while (at < from + span) {
    at += 250ms;
    if (cpu) *cpu += cpu_per_look;
    watch.looked(at, page_waiting, cpu);
  }
  return at;
}

TEST(CloseWatch, SilenceIsGivenUpOnOnlyAfterItsLimit) {
  Clock::time_point start{};
  CloseWatch watch(start);
  std::optional<std::chrono::nanoseconds> cpu = 5s;
  Clock::time_point at = look_for(watch, start, 9s, false, cpu, 0ns);
  EXPECT_FALSE(watch.given_up(at, kLimits));
  at = look_for(watch, at, 2s, false, cpu, 0ns);
  EXPECT_TRUE(watch.given_up(at, kLimits));
}

TEST(CloseWatch, ProgressStartsTheSilenceAgain) {
  Clock::time_point start{};
  CloseWatch watch(start);
  std::optional<std::chrono::nanoseconds> cpu = 5s;
  Clock::time_point at = start;
  for (int step = 0; step < 10; ++step) {
    at = look_for(watch, at, 8s, false, cpu, 0ns);
    watch.progressed(at);
    EXPECT_FALSE(watch.given_up(at, kLimits));
  }
}

// A page inside one long task cannot answer, but its main thread gets CPU time: however slowly (a
// loaded machine), that is not silence.
TEST(CloseWatch, AnUnansweringPageWithCpuTimeIsBusyNotSilent) {
  Clock::time_point start{};
  CloseWatch watch(start);
  std::optional<std::chrono::nanoseconds> cpu = 1s;
  // Two minutes of wall time at a twentieth of a core: six seconds of CPU time.
  Clock::time_point at = look_for(watch, start, 120s, true, cpu, 12500us);
  EXPECT_FALSE(watch.given_up(at, kLimits));
}

TEST(CloseWatch, OneTaskPastItsCpuBudgetIsGivenUpOn) {
  Clock::time_point start{};
  CloseWatch watch(start);
  std::optional<std::chrono::nanoseconds> cpu = 1s;
  Clock::time_point at = look_for(watch, start, 59s, true, cpu, 250ms);
  EXPECT_FALSE(watch.given_up(at, kLimits));
  watch.progressed(at);
  at = look_for(watch, at, 59s, true, cpu, 250ms);
  EXPECT_FALSE(watch.given_up(at, kLimits)) << "progress starts the budget again";
  at = look_for(watch, at, 2s, true, cpu, 250ms);
  EXPECT_TRUE(watch.given_up(at, kLimits));
}

// Stopped, deadlocked or starved of everything: no answer and no CPU time.
TEST(CloseWatch, AnUnansweringPageWithoutCpuTimeIsSilent) {
  Clock::time_point start{};
  CloseWatch watch(start);
  std::optional<std::chrono::nanoseconds> cpu = 1s;
  Clock::time_point at = look_for(watch, start, 11s, true, cpu, 0ns);
  EXPECT_TRUE(watch.given_up(at, kLimits));
}

// The web process serves every window: its CPU time while this page answers at once is another page's.
TEST(CloseWatch, CpuTimeWhileThePageAnswersIsNoProgress) {
  Clock::time_point start{};
  CloseWatch watch(start);
  std::optional<std::chrono::nanoseconds> cpu = 1s;
  Clock::time_point at = look_for(watch, start, 11s, false, cpu, 250ms);
  EXPECT_TRUE(watch.given_up(at, kLimits));
}

TEST(CloseWatch, WithoutABudgetABusyPageIsWaitedFor) {
  Clock::time_point start{};
  CloseWatch watch(start);
  std::optional<std::chrono::nanoseconds> cpu = 1s;
  Clock::time_point at = look_for(watch, start, 600s, true, cpu, 250ms);
  EXPECT_FALSE(watch.given_up(at, {10s, std::nullopt}));
  at = look_for(watch, at, 11s, true, cpu, 0ns);
  EXPECT_TRUE(watch.given_up(at, {10s, std::nullopt})) << "silence still ends the wait";
}

TEST(CloseWatch, WithoutCpuTimeAnUnansweringPageIsBusyByTheClock) {
  Clock::time_point start{};
  CloseWatch watch(start);
  std::optional<std::chrono::nanoseconds> cpu;
  Clock::time_point at = look_for(watch, start, 59s, true, cpu, 0ns);
  EXPECT_FALSE(watch.given_up(at, kLimits));
  at = look_for(watch, at, 2s, true, cpu, 0ns);
  EXPECT_TRUE(watch.given_up(at, kLimits));
}

}  // namespace
}  // namespace host::gtk
