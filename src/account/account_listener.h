#pragma once

#include <chrono>
#include <cstdint>

#include "host/host_handle.h"
#include "host/result.h"
#include "host/unique_fd.h"

namespace quillet {

// How long a sign-in listener waits for its callback.
inline constexpr std::chrono::seconds ACCOUNT_LISTENER_LIFETIME{600};

// What a listener thread owns.
struct ListenerContext {
  host::HostHandle handle;
  host::UniqueFd socket;  // listening, non-blocking
  std::uint16_t port = 0;
  std::chrono::steady_clock::time_point deadline;
};

// `vt_account_listen`: a new loopback listener with its own thread; answers its port.
host::Result<std::uint16_t> account_listen(const host::HostHandle& handle);

// As above with any lifetime, for tests.
host::Result<std::uint16_t> start_account_listener(const host::HostHandle& handle,
                                                   std::chrono::steady_clock::duration lifetime);

// The listener thread's body: answers each connection as soon as its request is in, until the first
// sign-in callback has been answered and reported, or until the deadline has passed and every
// connection accepted before it has been answered.
void run_account_listener(ListenerContext context);

}  // namespace quillet
