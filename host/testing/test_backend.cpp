/*
 * A test host backend that records emits, window builds, window operations, exits and restarts
 * into a shared Record, guarded by one mutex. Flags in the Record make emits, builds or window
 * operations fail. run creates the configured windows, signals readiness, blocks until exit stores
 * a code, and then delivers the exit event. call and call_raw dispatch a command as a page would
 * and wait for its reply, which may arrive from another thread.
 */
#include "host/testing/test_backend.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace host::testing {

int TestBackend::run(AppShared& app) {
  for (const WindowConfig& window : app.context.windows)
    if (window.create) add_window(window.label);
  app.ready();
  std::unique_lock lock(mutex_);
  // Only the first exit stores a code, so later exit calls do not change what run returns.
  exited_.wait(lock, [&] { return record_->exit_code.has_value(); });
  int code = *record_->exit_code;
  // Unlocked before the exit event, because handlers that call back into the backend would
  // otherwise block on the non-recursive mutex_.
  lock.unlock();
  app.run_event(ExitEvent{code});
  return code;
}

Result<void> TestBackend::emit(std::optional<std::string> target, std::string event, std::string payload_json) {
  std::lock_guard lock(mutex_);
  if (record_->fail_emit) return fail("emit failed");
  record_->events.push_back({std::move(target), std::move(event), std::move(payload_json)});
  return {};
}

Result<void> TestBackend::build_window(const std::string& label, const std::string& url, const WindowOptions& options) {
  std::lock_guard lock(mutex_);
  // A configured failure takes precedence over the duplicate-label check.
  if (record_->failing_builds.count(label) != 0) return fail("window build failed");
  if (!record_->windows.insert(label).second) return fail("window exists");
  record_->built.push_back({label, url, options});
  return {};
}

bool TestBackend::has_window(std::string_view label) {
  std::lock_guard lock(mutex_);
  return record_->windows.count(std::string(label)) != 0;
}

std::vector<std::string> TestBackend::window_labels() {
  std::lock_guard lock(mutex_);
  return {record_->windows.begin(), record_->windows.end()};
}

Result<void> TestBackend::window_op(std::string_view label, const WindowOp& op) {
  std::lock_guard lock(mutex_);
  std::string name(label);
  if (record_->windows.count(name) == 0) return fail("window not found");
  // The operation is recorded even when the window is set to fail. A destroy removes the window
  // only when the operation succeeds.
  record_->ops.push_back({name, op});
  if (record_->failing_windows.count(name) != 0) return fail("window operation failed");
  if (op.kind == WindowOp::Kind::Destroy) record_->windows.erase(name);
  return {};
}

void TestBackend::exit(int code) {
  std::lock_guard lock(mutex_);
  if (!record_->exit_code) record_->exit_code = code;
  exited_.notify_all();
}

void TestBackend::restart() {
  std::lock_guard lock(mutex_);
  ++record_->restarts;
}

void TestBackend::add_window(std::string label) {
  std::lock_guard lock(mutex_);
  record_->windows.insert(std::move(label));
}

AppBuilder test_builder(std::shared_ptr<TestBackend::Record> record) {
  return AppBuilder(std::make_unique<TestBackend>(std::move(record)));
}

namespace {

// A command may answer later from another thread, as the program's own host allows.
CommandReply dispatch(const HostHandle& handle, CommandRequest request) {
  // Every reply is counted but only the first is kept, so a command that answers twice comes back
  // as an error instead of being hidden.
  struct Answer {
    std::mutex mutex;
    std::condition_variable arrived;
    std::optional<CommandReply> reply;
    int replies = 0;
  };
  auto answer = std::make_shared<Answer>();
  request.handle = handle;
  request.reply = [answer](CommandReply reply) {
    {
      std::lock_guard lock(answer->mutex);
      if (++answer->replies == 1) answer->reply = std::move(reply);
    }
    answer->arrived.notify_all();
  };
  handle.shared().dispatch(request);
  std::unique_lock lock(answer->mutex);
  // A guard against a hang, not a timed expectation.
  if (!answer->arrived.wait_for(lock, std::chrono::minutes(5), [&] { return answer->replies > 0; }))
    return CommandReply::error("test host: no reply");
  if (answer->replies != 1)
    return CommandReply::error("test host: expected one reply, got " + std::to_string(answer->replies));
  return std::move(*answer->reply);
}

}  // namespace

CommandReply call(const HostHandle& handle, std::string command, std::string json_args, std::string window,
                  std::string origin) {
  CommandRequest request;
  request.command = std::move(command);
  request.window_label = std::move(window);
  request.origin = std::move(origin);
  // With empty args, request.json is left as it was constructed.
  if (!json_args.empty()) parse_json(request.json, json_args.c_str(), json_args.size());
  return dispatch(handle, std::move(request));
}

CommandReply call_raw(const HostHandle& handle, std::string command, Bytes body, Headers headers, std::string window,
                      std::string origin) {
  CommandRequest request;
  request.command = std::move(command);
  request.window_label = std::move(window);
  request.origin = std::move(origin);
  request.raw = true;
  request.bytes = std::move(body);
  request.headers = std::move(headers);
  return dispatch(handle, std::move(request));
}

}  // namespace host::testing
