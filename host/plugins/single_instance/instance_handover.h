#pragma once

#include <filesystem>
#include <string>

namespace host::plugins {

struct Handover {
  enum class Outcome {
    Delivered,  // the running instance acknowledged the launch
    Retry,      // nobody is listening yet (or any more); worth another try
    Failed,
  };
  Outcome outcome;
  std::string detail;  // why, when not delivered
};

// Sends one framed launch to the socket and waits for the acknowledgement. Never removes the
// socket file: only the instance holding the lock may.
Handover hand_over(const std::filesystem::path& socket_path, const std::string& frame);

}  // namespace host::plugins
