#pragma once

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "host/app.h"
#include "host/backend.h"

namespace host::testing {

// What the in-memory host recorded.
struct EmittedEvent {
  std::optional<std::string> target;  // none: to every window
  std::string event;
  std::string payload_json;
};

struct BuiltWindow {
  std::string label;
  std::string url;
  WindowOptions options;
};

struct RecordedOp {
  std::string label;
  WindowOp op;
};

// An in-memory host: no display, no run loop of its own. Windows are labels; events, window
// operations, exits and restarts are recorded for tests to read. Thread-safe.
class TestBackend : public Backend {
 public:
  struct Record {
    std::vector<EmittedEvent> events;
    std::vector<RecordedOp> ops;
    std::vector<BuiltWindow> built;  // by build_window, in order
    std::set<std::string> windows;
    std::optional<int> exit_code;
    int restarts = 0;
    // Labels whose operations fail, labels whose build fails, and whether emitting fails.
    std::set<std::string> failing_windows;
    std::set<std::string> failing_builds;
    bool fail_emit = false;
  };

  explicit TestBackend(std::shared_ptr<Record> record = std::make_shared<Record>()) : record_(std::move(record)) {}

  std::shared_ptr<Record> record() const { return record_; }

  Result<void> init(AppShared&) override { return {}; }
  // Creates the configured windows, runs the ready sequence, then waits until exit is asked for.
  int run(AppShared& app) override;

  Result<void> emit(std::optional<std::string> target, std::string event, std::string payload_json) override;
  Result<void> build_window(const std::string& label, const std::string& url, const WindowOptions& options) override;
  bool has_window(std::string_view label) override;
  std::vector<std::string> window_labels() override;
  Result<void> window_op(std::string_view label, const WindowOp& op) override;
  void exit(int code) override;
  void restart() override;

  void add_window(std::string label);

 private:
  std::shared_ptr<Record> record_;
  std::mutex mutex_;
  std::condition_variable exited_;
};

// A builder whose backend is a fresh TestBackend recording into `record`.
AppBuilder test_builder(std::shared_ptr<TestBackend::Record> record);

// Runs one command through the application's dispatch path and returns its single reply, as a
// page of `origin` in the window `window` would call it.
CommandReply call(const HostHandle& handle, std::string command, std::string json_args, std::string window = "main",
                  std::string origin = std::string(APP_ORIGIN));
CommandReply call_raw(const HostHandle& handle, std::string command, Bytes body, Headers headers,
                      std::string window = "main", std::string origin = std::string(APP_ORIGIN));

}  // namespace host::testing
