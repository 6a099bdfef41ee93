/*
 * HostHandle and Window forward to the backend held in the shared app state, adding only argument
 * checks. Window operations, event emission and window queries go to the backend. Context, data
 * directory, launch arguments and states are read from the shared state that build filled in.
 */
#include "host/host_handle.h"

#include "host/app.h"

namespace host {

Result<void> Window::apply(const WindowOp& op) const { return app_->backend->window_op(label_, op); }

// A null target means every window; emit_to passes one label instead.
Result<void> HostHandle::emit_to_all(std::string_view event, std::string payload_json) const {
  return app_->backend->emit(std::nullopt, std::string(event), std::move(payload_json));
}

Result<void> HostHandle::emit_to(std::string_view label, std::string_view event, std::string payload_json) const {
  return app_->backend->emit(std::string(label), std::string(event), std::move(payload_json));
}

std::optional<Window> HostHandle::get_window(std::string_view label) const {
  // Existence is checked only at lookup; the Window keeps just the label, and later operations
  // reach the backend by that label.
  if (!app_->backend->has_window(label)) return std::nullopt;
  return Window(app_, std::string(label));
}

// Label characters are checked first, then uniqueness, then the backend build; a Window comes back
// only after the backend succeeds.
Result<Window> HostHandle::build_window(std::string label, std::string url, const WindowOptions& options) const {
  if (!valid_window_label(label))
    return fail("invalid window label `" + label + "`: only letters, digits, '-', '/', ':' and '_' are allowed");
  if (app_->backend->has_window(label)) return fail("a window labelled `" + label + "` already exists");
  Result<void> built = app_->backend->build_window(label, url, options);
  if (!built) return fail(built.error());
  return Window(app_, std::move(label));
}

std::vector<std::string> HostHandle::window_labels() const { return app_->backend->window_labels(); }

void HostHandle::hold_keys_for(std::string_view label, std::uint32_t since) const {
  app_->backend->hold_keys_for(label, since);
}

const AppContext& HostHandle::context() const { return app_->context; }
const std::filesystem::path& HostHandle::app_data_dir() const { return app_->data_dir; }
const std::vector<std::string>& HostHandle::launch_args() const { return app_->args; }
void HostHandle::exit(int code) const { app_->backend->exit(code); }
void HostHandle::restart() const { app_->backend->restart(); }
const StateRegistry& HostHandle::states() const { return app_->states; }

// A state asked for but never managed ends the process, after printing its type name.
void HostHandle::missing_state(const char* type_name) {
  std::fprintf(stderr, "state not managed: %s\n", type_name);
  std::abort();
}

}  // namespace host
