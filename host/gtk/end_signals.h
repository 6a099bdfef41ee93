#pragma once

#include <chrono>
#include <functional>

#include "host/result.h"

namespace host::gtk {

// SIGTERM, SIGINT and SIGHUP, each time they come, run `request` on the main loop, which ends the
// program in order. They are taken by a thread of their own, so that they are heard also while the
// main thread is blocked (a call to a session bus that never answers): should the main loop give no
// answer for `silence` once an end was asked for, the process ends at once with a line on the
// standard error stream. No page can save through a main loop that does not run.
Result<void> end_on_signals(std::function<void()> request, std::chrono::seconds silence);
// The run loop has ended: what is left of the end is the program's own and no longer watched.
void end_on_signals_done();

}  // namespace host::gtk
