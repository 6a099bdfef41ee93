#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "host/app_context.h"
#include "host/result.h"
#include "host/state.h"
#include "host/window.h"

namespace host {

struct AppShared;

// A window of the running application, found by its label.
class Window {
 public:
  Window(std::shared_ptr<AppShared> app, std::string label) : app_(std::move(app)), label_(std::move(label)) {}
  const std::string& label() const { return label_; }
  // Carried out on the main thread; from another thread it is posted there and reports success.
  Result<void> apply(const WindowOp& op) const;

 private:
  std::shared_ptr<AppShared> app_;
  std::string label_;
};

// The running application's handle: copyable and usable from any thread.
class HostHandle {
 public:
  HostHandle() = default;
  explicit HostHandle(std::shared_ptr<AppShared> app) : app_(std::move(app)) {}

  // Managed state registered with AppBuilder::manage_state. A missing type is a programming
  // error and ends the process.
  template <class T>
  T& get_state() const {
    T* state = states().find<T>();
    if (state == nullptr) missing_state(typeid(T).name());
    return *state;
  }

  // Sends the event with its JSON payload to the page of every open window.
  Result<void> emit_to_all(std::string_view event, std::string payload_json) const;
  // Sends the event to the page of the window with that label only.
  Result<void> emit_to(std::string_view label, std::string_view event, std::string payload_json) const;

  std::optional<Window> get_window(std::string_view label) const;
  // Creates a window whose web view loads the app-relative `url` ("index.html?note=a"). The label
  // must be unique and hold only letters, digits (of any script), '-', '/', ':' and '_'.
  Result<Window> build_window(std::string label, std::string url, const WindowOptions& options) const;
  std::vector<std::string> window_labels() const;
  // Keys typed from `since` on (the display server's clock, as a ShortcutEvent carries it), whichever
  // window of the application they reach, go to the window `label` once its page takes keys: a
  // window opened by a key press gets the keys typed after it while its page still loads.
  void hold_keys_for(std::string_view label, std::uint32_t since) const;

  const AppContext& context() const;
  // The per-user data folder joined with the identifier.
  const std::filesystem::path& app_data_dir() const;
  // The launch arguments, the program path first.
  const std::vector<std::string>& launch_args() const;

  // Ends the run loop with this status.
  void exit(int code) const;
  // Starts the installed executable anew and ends this process.
  void restart() const;

  AppShared& shared() const { return *app_; }
  bool valid() const { return app_ != nullptr; }

 private:
  const StateRegistry& states() const;
  [[noreturn]] static void missing_state(const char* type_name);

  std::shared_ptr<AppShared> app_;
};

}  // namespace host
