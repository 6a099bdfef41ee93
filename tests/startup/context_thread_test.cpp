/*
 * Checks that run_on_context_thread runs its work on a separate thread with a stack of at least 8
 * MiB. An exception thrown inside the work comes back as a false value instead of reaching the
 * caller.
 */
#include "startup/context_thread.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <stdexcept>
#include <thread>

namespace quillet {
namespace {

TEST(ContextThreadTest, RunsTheWorkOnItsOwnThreadWithAn8MiBStack) {
  std::thread::id caller = std::this_thread::get_id(), worker;
  std::size_t stack = 0;
  host::Result<bool> done = run_on_context_thread([&] {
    worker = std::this_thread::get_id();
    pthread_attr_t attr;
    // pthread_getattr_np reports the attributes of the running thread, including its actual stack
    // size.
    ASSERT_EQ(pthread_getattr_np(pthread_self(), &attr), 0);
    pthread_attr_getstacksize(&attr, &stack);
    pthread_attr_destroy(&attr);
  });
  ASSERT_TRUE(done.ok()) << done.error();
  EXPECT_TRUE(done.value());
  EXPECT_NE(worker, caller);
  EXPECT_GE(stack, 8u * 1024 * 1024);
}

TEST(ContextThreadTest, AFailureInsideTheWorkIsReportedNotThrown) {
  host::Result<bool> done = run_on_context_thread([] { throw std::bad_alloc(); });
  ASSERT_TRUE(done.ok());
  EXPECT_FALSE(done.value());
}

}  // namespace
}  // namespace quillet
