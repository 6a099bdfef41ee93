#pragma once

#include <optional>
#include <string>

#include "host/command.h"
#include "host/result.h"

namespace host::plugin_args {

// The JSON object member `key` of the request's arguments, or none when absent or null.
const JsonValue* member(const CommandRequest& request, const char* key);

// A string member that must be present.
Result<std::string> required_string(const CommandRequest& request, const char* key);
// A string member that may be absent or null.
Result<std::optional<std::string>> optional_string(const CommandRequest& request, const char* key);
// A boolean member; absent or null is false.
Result<bool> optional_bool(const CommandRequest& request, const char* key);

}  // namespace host::plugin_args
