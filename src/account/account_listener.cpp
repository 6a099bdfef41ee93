#include "account/account_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <system_error>

#include "account/account_callback.h"
#include "account/callback_reply.h"
#include "account/callback_request.h"
#include "host/detached_thread.h"
#include "host/peer_reads.h"
#include "host/text.h"

namespace quillet {

namespace {

using namespace std::chrono_literals;

constexpr std::size_t kRequestBufferSize = 8192;
constexpr auto kPeerSilence = 5s;
constexpr int kBacklog = 128;

host::Error system_error(int error) { return host::fail(std::system_category().message(error)); }

host::Result<host::UniqueFd> open_loopback_socket() {
  // Close-on-exec so that a restarted or spawned program never holds the port.
  host::UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!socket.valid()) return system_error(errno);
  int on = 1;
  if (::setsockopt(socket.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) return system_error(errno);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  if (::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
    return system_error(errno);
  if (::listen(socket.get(), kBacklog) != 0) return system_error(errno);
  return socket;
}

host::Result<std::uint16_t> bound_port(int socket) {
  sockaddr_in address{};
  socklen_t length = sizeof address;
  if (::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) return system_error(errno);
  return ntohs(address.sin_port);
}

host::Result<void> set_non_blocking(int socket) {
  int flags = ::fcntl(socket, F_GETFL);
  if (flags < 0) return system_error(errno);
  if (::fcntl(socket, F_SETFL, flags | O_NONBLOCK) != 0) return system_error(errno);
  return {};
}

// A request is read up to the end of its headers, the peer's close, a failure, five seconds of
// silence, or a full buffer.
std::size_t request_wanted(const host::PeerReads::Peer& peer) {
  if (peer.bytes.find("\r\n\r\n") != std::string::npos) return 0;
  return kRequestBufferSize - peer.bytes.size();
}

// One write; the browser may be gone, which must not end the process (no SIGPIPE).
void write_reply(int connection, std::string_view reply) {
  (void)::send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
}

// Answers one connection; true when it was the sign-in callback, which has then been reported.
bool serve(ListenerContext& context, const host::PeerReads::Peer& peer) {
  std::string request = host::utf8_lossy(peer.bytes);
  std::optional<std::string_view> query = callback_query(request);
  if (!query) {
    write_reply(peer.fd.get(), CALLBACK_NOT_FOUND_REPLY);
    return false;
  }
  AccountCallback callback{context.port, query_parameters(*query)};
  write_reply(peer.fd.get(), callback_ok_reply());
  emit_account_callback(context.handle, callback);
  return true;
}

}  // namespace

// Connections are read side by side, so a peer that sends slowly or not at all keeps no callback
// waiting. Those accepted before the deadline are still answered after it.
void run_account_listener(ListenerContext context) {
  host::PeerReads peers(context.socket.get(), kPeerSilence, request_wanted);
  for (;;) {
    for (const host::PeerReads::Peer& peer : peers.take_done())
      if (serve(context, peer)) return;
    bool open = host::PeerReads::Clock::now() <= context.deadline;
    if (!open && peers.empty()) {
      emit_account_callback(context.handle, timeout_callback(context.port));
      return;
    }
    peers.wait(open ? context.deadline : host::PeerReads::Clock::time_point::max(), open);
  }
}

host::Result<std::uint16_t> start_account_listener(const host::HostHandle& handle,
                                                   std::chrono::steady_clock::duration lifetime) {
  host::Result<host::UniqueFd> socket = open_loopback_socket();
  if (!socket) return host::fail(socket.error());
  host::Result<std::uint16_t> port = bound_port(socket.value().get());
  if (!port) return port;
  if (auto switched = set_non_blocking(socket.value().get()); !switched) return host::fail(switched.error());
  ListenerContext context{handle, std::move(socket).value(), port.value(), std::chrono::steady_clock::now() + lifetime};
  host::Result<void> started = host::spawn_detached_thread(
      [context = std::move(context)]() mutable { run_account_listener(std::move(context)); });
  if (!started) return host::fail(started.error());
  return port;
}

host::Result<std::uint16_t> account_listen(const host::HostHandle& handle) {
  return start_account_listener(handle, ACCOUNT_LISTENER_LIFETIME);
}

}  // namespace quillet
