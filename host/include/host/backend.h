#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/result.h"
#include "host/window.h"

namespace host {

struct AppShared;

// What a platform provides to the host core. Everything but init and run may be called from any
// thread.
class Backend {
 public:
  virtual ~Backend() = default;
  // Opens the display and prepares the run loop; the last step of the build.
  virtual Result<void> init(AppShared& app) = 0;
  // Runs the loop on the calling (main) thread: creates the configured windows, calls
  // AppShared::ready, and returns the exit status once the loop has ended.
  virtual int run(AppShared& app) = 0;

  // An event for every page (no target) or for one window's page.
  virtual Result<void> emit(std::optional<std::string> target_label, std::string event, std::string payload_json) = 0;
  // Creates a window with its web view loading the app-relative `url`. The label is unique and
  // already checked against the label rule.
  virtual Result<void> build_window(const std::string& label, const std::string& url, const WindowOptions& options) = 0;
  virtual bool has_window(std::string_view label) = 0;
  virtual std::vector<std::string> window_labels() = 0;
  virtual Result<void> window_op(std::string_view label, const WindowOp& op) = 0;
  // Keys that reach any window of the application from `since` on (the display server's clock, 0
  // for now) go to the window `label`, in order, once its page takes keys. Without keyboard input of
  // its own a backend does nothing.
  virtual void hold_keys_for(std::string_view label, std::uint32_t since) {
    (void)label;
    (void)since;
  }
  virtual void exit(int code) = 0;
  virtual void restart() = 0;
};

}  // namespace host
