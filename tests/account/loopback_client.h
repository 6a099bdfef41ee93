#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "host/unique_fd.h"

namespace quillet::testing {

// A TCP connection to 127.0.0.1:port; invalid (errno set) when it cannot be made.
host::UniqueFd connect_loopback(std::uint16_t port);

// Sends all of `bytes`.
void send_all(int socket, std::string_view bytes);

// Everything the peer sends until it closes (or resets) the connection.
std::string read_to_end(int socket);

// Connects, sends the request and reads the whole answer.
std::string http_exchange(std::uint16_t port, std::string_view request);

// Connects again and again (dropping each connection that gets through) until the port refuses;
// false if it never does.
bool wait_until_refused(std::uint16_t port);

}  // namespace quillet::testing
