#include "single_instance/instance_handover.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

#include "host/unique_fd.h"
#include "single_instance/instance_message.h"
#include "single_instance/socket_io.h"

namespace host::plugins {

namespace {

// Long enough for a busy instance to get to the launch, short enough that a hung one is reported.
constexpr int kAnswerTimeoutSeconds = 10;

Handover failure(Handover::Outcome outcome, int error, const std::string& what) {
  return {outcome, error == 0 ? what + ": the connection was closed" : what + ": " + std::strerror(error)};
}

}  // namespace

Handover hand_over(const std::filesystem::path& socket_path, const std::string& frame) {
  std::optional<sockaddr_un> address = unix_address(socket_path);
  if (!address) return {Handover::Outcome::Failed, "the instance socket path is too long: " + socket_path.string()};
  UniqueFd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (!fd.valid()) {
    int error = errno;
    return failure(Handover::Outcome::Failed, error, "cannot create a socket");
  }
  set_io_timeout(fd.get(), kAnswerTimeoutSeconds);

  int connected;
  do {
    connected = ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
  } while (connected != 0 && errno == EINTR);
  if (connected != 0) {
    // No socket yet (the instance is still binding) or one left behind by an instance that died.
    int error = errno;
    bool early = error == ENOENT || error == ECONNREFUSED;
    return failure(early ? Handover::Outcome::Retry : Handover::Outcome::Failed, error,
                   "cannot connect to " + socket_path.string());
  }

  // A peer that closes without answering is an instance on its way out; another may take over.
  if (!send_all(fd.get(), frame.data(), frame.size())) {
    int error = errno;
    bool closing = error == EPIPE || error == ECONNRESET;
    return failure(closing ? Handover::Outcome::Retry : Handover::Outcome::Failed, error, "cannot send the launch");
  }
  char answer = 0;
  if (!recv_all(fd.get(), &answer, 1)) {
    int error = errno;
    bool closing = error == 0 || error == ECONNRESET;
    return failure(closing ? Handover::Outcome::Retry : Handover::Outcome::Failed, error,
                   "the running instance did not answer");
  }
  if (answer != kLaunchAck) return {Handover::Outcome::Failed, "the running instance gave an unexpected answer"};
  return {Handover::Outcome::Delivered, {}};
}

}  // namespace host::plugins
