#pragma once

#include <string>
#include <string_view>

#include "host/command.h"
#include "host/result.h"

namespace host::gtk {

// Members of a request's JSON object argument; failures carry the argument error's text.
Result<std::string> string_arg(const CommandRequest& request, const char* key);
Result<bool> bool_arg(const CommandRequest& request, const char* key);
// A finite JSON number.
Result<double> number_arg(const CommandRequest& request, const char* key);
// The member's value, or nullptr when the member is absent.
const JsonValue* optional_arg(const CommandRequest& request, const char* key);

}  // namespace host::gtk
