#pragma once

#include <string>
#include <vector>

#include "host/host_handle.h"
#include "host/run_event.h"

namespace quillet {

// Keeps the existing regular files with the note extension, queues them in PendingOpen,
// announces them with "app-open-path" and brings the board forward. Reports no error.
void handle_open_paths(const host::HostHandle& handle, const std::vector<std::string>& paths);

// The paths a second launch names: its program path dropped, options dropped, relative
// arguments joined to its working directory.
std::vector<std::string> second_launch_paths(const std::vector<std::string>& args, const std::string& cwd);

// A later launch of the program handed its arguments (program path first) and working directory.
void on_second_instance(const host::HostHandle& handle, std::vector<std::string> args, std::string cwd);

// Every path waiting in PendingOpen, in the order handed over; the list is left empty.
std::vector<std::string> take_pending_open(const host::HostHandle& handle);

// Acts on the operating system's request to open files; ignores every other run event.
void on_run_event(const host::HostHandle& handle, const host::RunEvent& event);

}  // namespace quillet
