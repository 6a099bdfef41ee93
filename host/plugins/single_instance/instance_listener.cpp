#include "single_instance/instance_listener.h"

#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>

#include "common/system_error.h"
#include "host/peer_reads.h"
#include "host/unique_fd.h"
#include "single_instance/instance_message.h"
#include "single_instance/socket_io.h"

namespace host::plugins {

namespace {

// A peer that stops sending for this long is dropped.
constexpr auto kPeerSilence = std::chrono::seconds(5);

bool peer_is_same_user(int fd) {
  ucred cred{};
  socklen_t size = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0) return false;
  return cred.uid == ::geteuid();
}

// The body length a frame announces, once its header is in.
std::optional<std::uint32_t> announced_length(const std::string& bytes) {
  if (bytes.size() < kFrameHeaderBytes) return std::nullopt;
  unsigned char header[kFrameHeaderBytes];
  std::copy_n(bytes.begin(), kFrameHeaderBytes, header);
  return decode_frame_length(header);
}

// The rest of one frame; nothing more once the length is over the cap, which refuses the frame.
std::size_t frame_wanted(const PeerReads::Peer& peer) {
  std::optional<std::uint32_t> length = announced_length(peer.bytes);
  if (!length) return kFrameHeaderBytes - peer.bytes.size();
  if (*length > kMaxLaunchBytes) return 0;
  return kFrameHeaderBytes + *length - peer.bytes.size();
}

// The launch of a whole frame, or none for a peer that sent anything else.
std::optional<Launch> launch_of(const PeerReads::Peer& peer) {
  std::optional<std::uint32_t> length = announced_length(peer.bytes);
  if (!length || *length > kMaxLaunchBytes || frame_wanted(peer) != 0) return std::nullopt;
  return decode_launch(std::string_view(peer.bytes).substr(kFrameHeaderBytes));
}

}  // namespace

// What the worker thread shares with its owner; it outlives the owner when the owner is destroyed
// from the worker itself.
struct InstanceListener::Core {
  UniqueFd listen_fd;
  UniqueFd wake_fd;
  std::weak_ptr<AppShared> app;
  SecondInstanceFn on_second_instance;

  void serve(const PeerReads::Peer& peer) {
    if (!peer_is_same_user(peer.fd.get())) return;
    std::optional<Launch> launch = launch_of(peer);
    if (!launch) return;
    // Acknowledge before the callback so the later launch can end whatever the callback does.
    if (!send_all(peer.fd.get(), &kLaunchAck, 1)) return;
    std::shared_ptr<AppShared> shared = app.lock();
    if (shared && on_second_instance)
      on_second_instance(HostHandle(std::move(shared)), std::move(launch->args), std::move(launch->cwd));
  }

  // Each later launch is read on its own, so one that sends slowly or not at all keeps none out.
  void run() {
    PeerReads peers(listen_fd.get(), kPeerSilence, frame_wanted);
    while (peers.wait(PeerReads::Clock::time_point::max(), true, wake_fd.get()))
      for (const PeerReads::Peer& peer : peers.take_done()) serve(peer);
  }
};

InstanceListener::InstanceListener(std::shared_ptr<Core> core, std::filesystem::path socket_path)
    : core_(std::move(core)), socket_path_(std::move(socket_path)) {
  worker_ = std::thread([core = core_] { core->run(); });
}

Result<std::unique_ptr<InstanceListener>> InstanceListener::start(std::filesystem::path socket_path,
                                                                  std::weak_ptr<AppShared> app,
                                                                  SecondInstanceFn on_second_instance) {
  std::optional<sockaddr_un> address = unix_address(socket_path);
  if (!address) return fail("the instance socket path is too long: " + socket_path.string());

  auto core = std::make_shared<Core>();
  core->app = std::move(app);
  core->on_second_instance = std::move(on_second_instance);
  core->listen_fd.reset(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!core->listen_fd.valid()) return fail(system_error("cannot create the instance socket"));
  core->wake_fd.reset(::eventfd(0, EFD_CLOEXEC));
  if (!core->wake_fd.valid()) return fail(system_error("cannot create the instance socket"));

  // A file left by an instance that died; the lock proves no live instance owns it.
  if (::unlink(socket_path.c_str()) != 0 && errno != ENOENT)
    return fail(system_error("cannot remove the old instance socket " + socket_path.string()));
  // Owner-only from the first moment: no window in which another user could connect.
  mode_t old_mask = ::umask(0177);
  int bound = ::bind(core->listen_fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address);
  int bind_errno = errno;
  ::umask(old_mask);
  if (bound != 0) {
    errno = bind_errno;
    return fail(system_error("cannot bind the instance socket " + socket_path.string()));
  }
  if (::listen(core->listen_fd.get(), SOMAXCONN) != 0) {
    std::string message = system_error("cannot listen on the instance socket " + socket_path.string());
    ::unlink(socket_path.c_str());
    return fail(message);
  }
  return std::make_unique<InstanceListener>(std::move(core), std::move(socket_path));
}

InstanceListener::~InstanceListener() { stop(); }

void InstanceListener::stop() {
  if (stopped_) return;
  stopped_ = true;
  std::uint64_t one = 1;
  ssize_t written = ::write(core_->wake_fd.get(), &one, sizeof one);
  (void)written;  // an eventfd write only fails on overflow, which still wakes the worker
  if (worker_.joinable()) {
    if (worker_.get_id() == std::this_thread::get_id())
      worker_.detach();  // destroyed from inside a callback: the worker ends by itself
    else
      worker_.join();
  }
  ::unlink(socket_path_.c_str());
}

}  // namespace host::plugins
