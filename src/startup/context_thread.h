#pragma once

#include <cstddef>
#include <functional>

#include "host/result.h"

namespace quillet {

inline constexpr std::size_t kContextThreadStack = 8 * 1024 * 1024;

// Runs `work` on a new thread with an 8 MiB stack and waits for it. Fails with
// "unable to create thread with 8MiB stack: " and the system's text when the thread cannot start.
// Otherwise the result tells whether `work` completed (false: an exception escaped it).
host::Result<bool> run_on_context_thread(const std::function<void()>& work);

}  // namespace quillet
