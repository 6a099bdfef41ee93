#pragma once

#include <string>

#include "host/json.h"

namespace quillet {

// The store's text forms. Object members come out in ascending byte order of their names at every
// level (a repeated name is written once, with its last value, as JSON readers take it). Strings
// escape only '"', '\' and controls below U+0020; integers stay integers, doubles keep their value.

// Pretty form: two-space indent, ": " after names, empty {} and [] on one line, no final newline.
std::string pretty_json_text(const host::JsonValue& value);
// Appends the pretty form of a value that starts `level` indents deep.
void append_pretty_json(std::string& out, const host::JsonValue& value, int level);
// Compact form with the same member order, as command replies carry it.
std::string sorted_compact_json(const host::JsonValue& value);

}  // namespace quillet
