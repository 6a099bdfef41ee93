#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "host/plugin.h"

namespace host::gtk {

// Which window's page listens for which event, under the id its listener was given.
class Subscriptions {
 public:
  std::uint64_t add(std::string label, std::string event);
  void remove(std::string_view label, std::string_view event, std::uint64_t id);
  // The page of that window is gone or was replaced.
  void drop_window(std::string_view label);

 private:
  struct Entry {
    std::string label;
    std::string event;
    std::uint64_t id;
  };
  mutable std::mutex mutex_;
  std::vector<Entry> entries_;
  std::uint64_t next_id_ = 1;
};

// The event area: listen, unlisten, emit (to every page) and emit_to (to one window's page).
void add_event_commands(FrameworkCommands& commands, Subscriptions& subscriptions);

}  // namespace host::gtk
