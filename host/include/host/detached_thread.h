#pragma once

#include <system_error>
#include <thread>
#include <utility>

#include "host/result.h"

namespace host {

// Runs `body` on a new thread that is never joined; the thread owns `body` and everything in it.
// Fails with the system's text when no thread can be started, and then `body` is destroyed here.
template <class Body>
Result<void> spawn_detached_thread(Body&& body) {
  try {
    std::thread(std::forward<Body>(body)).detach();
  } catch (const std::system_error& error) {
    return fail(error.code().message());
  }
  return {};
}

}  // namespace host
