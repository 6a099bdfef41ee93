#include "child_cpu.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ctime>

namespace host::gtk {
namespace {

using namespace std::chrono_literals;

// A child of this process named `name` that spends `spin` of CPU time in its main thread, then waits
// to be ended; returns once it has spent it.
class SpinningChild {
 public:
  SpinningChild(const char* name, std::chrono::milliseconds spin) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      prctl(PR_SET_NAME, name);
      timespec used{};
      do clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used);
      while (used.tv_sec * 1000 + used.tv_nsec / 1'000'000 < spin.count());
      char done = 1;
      (void)!write(ready[1], &done, 1);
      for (;;) pause();
    }
    close(ready[1]);
    char done = 0;
    (void)!read(ready[0], &done, 1);
    close(ready[0]);
  }
  ~SpinningChild() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  SpinningChild(const SpinningChild&) = delete;
  SpinningChild& operator=(const SpinningChild&) = delete;

 private:
  pid_t pid_ = -1;
};

TEST(ChildCpu, NoChildOfThatNameIsUnknown) { EXPECT_EQ(children_main_thread_cpu("NoSuchChildHere"), std::nullopt); }

TEST(ChildCpu, AddsUpTheMainThreadsOfTheChildrenOfThatName) {
  // The kernel keeps 15 bytes of a name: a longer one is matched by them.
  SpinningChild first("SpinningChildName", 300ms);
  SpinningChild second("SpinningChildName", 200ms);
  SpinningChild other("OtherChild", 400ms);
  std::optional<std::chrono::nanoseconds> cpu = children_main_thread_cpu("SpinningChildNameLong");
  ASSERT_TRUE(cpu.has_value());
  // Clock ticks are counted whole, so each child's figure may fall short by one.
  EXPECT_GE(*cpu, 480ms);
  EXPECT_LT(*cpu, 900ms);
}

}  // namespace
}  // namespace host::gtk
