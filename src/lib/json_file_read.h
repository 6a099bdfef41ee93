#pragma once

#include <filesystem>
#include <string>

#include "host/json.h"
#include "host/result.h"

namespace quillet {

// The whole file as UTF-8 text; fails with the system's error text, or a text saying the content
// is not valid UTF-8.
host::Result<std::string> read_utf8_file(const std::filesystem::path& path);

// Parses JSON text; fails with the parser's message followed by the line and column (1-based,
// columns in bytes) where parsing stopped.
host::Result<host::JsonDocument> parse_json_text(const std::string& text);

}  // namespace quillet
