/*
 * Makes the application run once per user. Setup prepares the instance folder, opens the lock file
 * and loops. If it can take the flock, it becomes the primary and starts an InstanceListener.
 * Otherwise it encodes its launch once and hands it to the running instance, retrying every 50 ms
 * for as long as hand_over answers Retry, up to kHandoverPatience. A delivered launch ends this
 * process's build with status 0. The listener and the lock are released when the application exits
 * or the plugin is destroyed.
 */
#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "common/system_error.h"
#include "host/app.h"
#include "host/plugins.h"
#include "host/unique_fd.h"
#include "single_instance/instance_dir.h"
#include "single_instance/instance_handover.h"
#include "single_instance/instance_listener.h"
#include "single_instance/instance_message.h"

namespace host {

namespace {

using plugins::Handover;
using plugins::system_error;

constexpr std::string_view kLockFile = "instance.lock";
// How long a later launch keeps trying while the running instance binds or hands over to another.
constexpr auto kHandoverPatience = std::chrono::seconds(5);
constexpr auto kRetryPause = std::chrono::milliseconds(50);

class SingleInstancePlugin : public Plugin {
 public:
  explicit SingleInstancePlugin(SecondInstanceFn on_second_instance)
      : on_second_instance_(std::move(on_second_instance)) {}

  // release can run twice, once on exit and once here; stop() ignores later calls.
  ~SingleInstancePlugin() override { release(); }

  std::string_view name() const override { return "single-instance"; }

  Result<BuildStep> setup(BuildContext& build) override {
    Result<std::filesystem::path> dir = plugins::prepare_instance_dir(build.handle.context().identity.identifier);
    if (!dir) return fail(dir.error());
    std::filesystem::path socket_path = dir.value() / INSTANCE_SOCKET;
    std::filesystem::path lock_path = dir.value() / kLockFile;

    // O_NOFOLLOW refuses a symbolic link at the lock path.
    UniqueFd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
    if (!lock.valid()) return fail(system_error("cannot open the instance lock " + lock_path.string()));

    std::string frame;
    auto deadline = std::chrono::steady_clock::now() + kHandoverPatience;
    while (true) {
      // Whoever holds the lock is the running instance; the kernel drops it when that process dies.
      if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) return become_primary(build, std::move(lock), socket_path);
      // EINTR is retried like a busy lock.
      if (errno != EWOULDBLOCK && errno != EINTR)
        return fail(system_error("cannot lock the instance lock " + lock_path.string()));

      // The frame is built only once another instance holds the lock, and it is reused on each
      // retry.
      if (frame.empty()) {
        frame = plugins::encode_launch(build.args, build.cwd.native());
        // Compares the body size without its header against the same cap the listener applies, so
        // a launch the listener would refuse fails here.
        if (frame.size() - plugins::kFrameHeaderBytes > plugins::kMaxLaunchBytes)
          return fail("the launch arguments are too long to hand over to the running instance");
      }
      Handover handover = plugins::hand_over(socket_path, frame);
      if (handover.outcome == Handover::Outcome::Delivered) return BuildStep::end(0);
      // Failed stops at once; Retry keeps trying until the deadline, which is about 100 pauses of
      // 50 ms plus the time spent in hand_over.
      if (handover.outcome == Handover::Outcome::Failed || std::chrono::steady_clock::now() >= deadline)
        return fail("could not hand this launch over to the running instance: " + handover.detail);
      std::this_thread::sleep_for(kRetryPause);
    }
  }

  void on_exit(const HostHandle&) override { release(); }

 private:
  Result<BuildStep> become_primary(BuildContext& build, UniqueFd lock, std::filesystem::path socket_path) {
    auto listener =
        plugins::InstanceListener::start(std::move(socket_path), build.handle.shared().self, on_second_instance_);
    if (!listener) return fail(listener.error());
    listener_ = std::move(listener.value());
    // Kept in a member so the flock stays held until release.
    lock_ = std::move(lock);
    return BuildStep::proceed();
  }

  // The socket goes before the lock, so a successor never finds its own socket removed.
  void release() {
    if (listener_) listener_->stop();
    // Closing the descriptor releases the flock for the next instance.
    lock_.reset();
  }

  SecondInstanceFn on_second_instance_;
  std::unique_ptr<plugins::InstanceListener> listener_;
  UniqueFd lock_;
};

}  // namespace

std::unique_ptr<Plugin> single_instance_plugin(SecondInstanceFn on_second_instance) {
  return std::make_unique<SingleInstancePlugin>(std::move(on_second_instance));
}

}  // namespace host
