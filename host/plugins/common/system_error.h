#pragma once

#include <string>

namespace host::plugins {

// What was tried and, from errno, why the system call failed: "cannot bind ...: Permission denied".
std::string system_error(const std::string& what);

}  // namespace host::plugins
