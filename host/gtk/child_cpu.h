#pragma once

#include <chrono>
#include <optional>
#include <string_view>

namespace host::gtk {

// The CPU time (user and system) of the main threads of this process's children whose command name
// is `name` (as the kernel keeps it: cut to 15 bytes), added up; nullopt when there is none or /proc
// cannot tell.
std::optional<std::chrono::nanoseconds> children_main_thread_cpu(std::string_view name);

}  // namespace host::gtk
