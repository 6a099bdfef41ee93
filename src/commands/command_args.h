#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "host/command.h"
#include "host/result.h"
#include "note_windows/geo.h"

namespace quillet {

// Readers of one named argument each. A failure carries the framework's invalid-arguments error
// naming the key and the command. A payload that is not a JSON object has no keys; a raw-bytes
// payload fails every reader.

// A string; absent or null fails.
host::Result<std::string> read_text(const host::CommandRequest& request, std::string_view key);
// Any JSON value taken unchanged, null included; absent fails.
host::Result<host::JsonDocument> read_any(const host::CommandRequest& request, std::string_view key);
// A string; absent or null is none.
host::Result<std::optional<std::string>> read_optional_text(const host::CommandRequest& request, std::string_view key);
// true or false; absent or null is none.
host::Result<std::optional<bool>> read_optional_flag(const host::CommandRequest& request, std::string_view key);
// An object {x, y, w, h} or an array [x, y, w, h] of integers in range; absent or null is none.
host::Result<std::optional<Geo>> read_optional_geo(const host::CommandRequest& request, std::string_view key);

}  // namespace quillet
