#include "loopback_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <thread>

namespace quillet::testing {

host::UniqueFd connect_loopback(std::uint16_t port) {
  host::UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket.valid()) throw std::runtime_error("socket failed");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    // Closing the socket may overwrite errno, and callers such as wait_until_refused read it after
    // a failed connect, so it is saved and restored.
    int error = errno;
    socket.reset();
    errno = error;
  }
  return socket;
}

void send_all(int socket, std::string_view bytes) {
  while (!bytes.empty()) {
    // MSG_NOSIGNAL makes writing to a closed peer return an error instead of raising SIGPIPE and
    // ending the test process.
    ssize_t n = ::send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("send failed");
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::string read_to_end(int socket) {
  std::string received;
  char buffer[4096];
  for (;;) {
    ssize_t n = ::recv(socket, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    // Zero means an orderly close and a negative value a reset or other error; either way the read
    // ends with whatever arrived.
    if (n <= 0) return received;
    received.append(buffer, static_cast<std::size_t>(n));
  }
}

std::string http_exchange(std::uint16_t port, std::string_view request) {
  host::UniqueFd socket = connect_loopback(port);
  if (!socket.valid()) throw std::runtime_error("connect failed");
  send_all(socket.get(), request);
  return read_to_end(socket.get());
}

bool wait_until_refused(std::uint16_t port) {
  // 6000 tries 10 ms apart give up after about a minute. Any connect error other than ECONNREFUSED
  // returns false at once.
  for (int attempt = 0; attempt < 6000; ++attempt) {
    host::UniqueFd socket = connect_loopback(port);
    if (!socket.valid()) return errno == ECONNREFUSED;
    socket.reset();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

}  // namespace quillet::testing
