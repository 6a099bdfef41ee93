/*
 * Joins a description of the attempt with the current errno message.
 */
#include "common/system_error.h"

#include <cerrno>
#include <cstring>

namespace host::plugins {

std::string system_error(const std::string& what) {
  const char* reason = std::strerror(errno);
  return what + ": " + reason;
}

}  // namespace host::plugins
