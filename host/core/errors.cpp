/*
 * Builds the error texts replied for commands that are unknown, refused, given bad arguments or
 * unsupported. For example, invalid_args_error("x", "url", "expected a string") gives "invalid
 * args `url` for command `x`: expected a string".
 */
#include <string>

#include "host/command.h"

namespace host {

std::string command_not_found_error(std::string_view command) {
  return "Command " + std::string(command) + " not found";
}

std::string invalid_args_error(std::string_view command, std::string_view key, std::string_view reason) {
  return "invalid args `" + std::string(key) + "` for command `" + std::string(command) + "`: " + std::string(reason);
}

std::string not_allowed_error(std::string_view command) {
  return "Command " + std::string(command) + " not allowed by ACL";
}

std::string not_supported_error(std::string_view command) {
  return "Command " + std::string(command) + " is not supported on Linux";
}

}  // namespace host
