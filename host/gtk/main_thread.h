#pragma once

#include <functional>

#include "host/result.h"

namespace host::gtk {

// Remembers the calling thread as the main (GTK) thread.
void mark_main_thread();
bool on_main_thread();
// Runs `task` on the main thread: at once when called there, else from an idle source of the
// default main context, in the order posted.
void run_on_main(std::function<void()> task);
// Always queues `task` for the main loop, even on the main thread.
void post_to_main(std::function<void()> task);
// Runs `task` on the main thread and returns its result: at once when called there, else the
// caller waits for it, so it must not come from a thread that the main thread is waiting on.
Result<void> call_on_main(std::function<Result<void>()> task);

}  // namespace host::gtk
