/*
 * Runs a caller's function on a new pthread with a larger stack and blocks until that thread ends.
 * A job record on the caller's stack carries the function in and a completion flag out; an
 * exception caught on that thread becomes false.
 */
#include "startup/context_thread.h"

#include <pthread.h>

#include <cstring>
#include <string>

namespace quillet {

namespace {

struct ThreadWork {
  const std::function<void()>* work;
  bool completed = false;
};

void* thread_main(void* arg) {
  auto* job = static_cast<ThreadWork*>(arg);
  try {
    (*job->work)();
    job->completed = true;
  } catch (...) {
    job->completed = false;
  }
  return nullptr;
}

host::Error thread_error(int error) {
  return host::fail(std::string("unable to create thread with 8MiB stack: ") + std::strerror(error));
}

}  // namespace

host::Result<bool> run_on_context_thread(const std::function<void()>& work) {
  pthread_attr_t attr;
  if (int rc = pthread_attr_init(&attr); rc != 0) return thread_error(rc);
  ThreadWork job{&work};
  pthread_t thread;
  int rc = pthread_attr_setstacksize(&attr, kContextThreadStack);
  if (rc == 0) rc = pthread_create(&thread, &attr, thread_main, &job);
  pthread_attr_destroy(&attr);
  if (rc != 0) return thread_error(rc);
  // Joining before reading `completed` ensures the thread's write to it is seen here, and keeps
  // `work` and `job` alive for the thread's whole life.
  pthread_join(thread, nullptr);
  return job.completed;
}

}  // namespace quillet
