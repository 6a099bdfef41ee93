#include "single_instance/instance_listener.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "common/system_error.h"
#include "host/unique_fd.h"
#include "single_instance/instance_message.h"
#include "single_instance/socket_io.h"

namespace host::plugins {

namespace {

constexpr int kPeerTimeoutSeconds = 5;

bool peer_is_same_user(int fd) {
  ucred cred{};
  socklen_t size = sizeof cred;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) != 0) return false;
  return cred.uid == ::geteuid();
}

// One framed launch, or none for a peer that sends anything else.
std::optional<Launch> read_launch(int fd) {
  unsigned char header[kFrameHeaderBytes];
  if (!recv_all(fd, header, sizeof header)) return std::nullopt;
  std::uint32_t size = decode_frame_length(header);
  if (size > kMaxLaunchBytes) return std::nullopt;
  std::string body(size, '\0');
  if (!recv_all(fd, body.data(), body.size())) return std::nullopt;
  return decode_launch(body);
}

}  // namespace

// What the worker thread shares with its owner; it outlives the owner when the owner is destroyed
// from the worker itself.
struct InstanceListener::Core {
  UniqueFd listen_fd;
  UniqueFd wake_fd;
  std::weak_ptr<AppShared> app;
  SecondInstanceFn on_second_instance;

  void serve(int fd) {
    if (!peer_is_same_user(fd)) return;
    set_io_timeout(fd, kPeerTimeoutSeconds);
    std::optional<Launch> launch = read_launch(fd);
    if (!launch) return;
    // Acknowledge before the callback so the later launch can end whatever the callback does.
    if (!send_all(fd, &kLaunchAck, 1)) return;
    std::shared_ptr<AppShared> shared = app.lock();
    if (shared && on_second_instance)
      on_second_instance(HostHandle(std::move(shared)), std::move(launch->args), std::move(launch->cwd));
  }

  void run() {
    pollfd fds[2] = {{listen_fd.get(), POLLIN, 0}, {wake_fd.get(), POLLIN, 0}};
    while (true) {
      if (::poll(fds, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (fds[1].revents != 0) return;
      if (fds[0].revents == 0) continue;
      UniqueFd peer(::accept4(listen_fd.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (!peer.valid()) {
        // Out of descriptors and the like: back off instead of spinning on a ready socket.
        if (errno != EAGAIN && errno != EINTR && errno != ECONNABORTED)
          std::this_thread::sleep_for(std::chrono::milliseconds(100));
        continue;
      }
      serve(peer.get());
    }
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
