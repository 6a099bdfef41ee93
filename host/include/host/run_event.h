#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace host {

struct ReadyEvent {};

struct WindowEvent {
  enum class Kind { CloseRequested, Destroyed };
  std::string label;
  Kind kind;
};

// The last window closed (no code) or an exit was asked for (with its code).
struct ExitRequestedEvent {
  std::optional<int> code;
};

struct ExitEvent {
  int code = 0;
};

// The operating system asks the running application to open files.
struct OpenUrlsEvent {
  std::vector<std::string> urls;
};

using RunEvent = std::variant<ReadyEvent, WindowEvent, ExitRequestedEvent, ExitEvent, OpenUrlsEvent>;

}  // namespace host
