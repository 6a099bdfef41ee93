#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "host/json.h"

namespace quillet {

// The store's text forms. Object members come out in ascending byte order of their names at every
// level (a repeated name is written once, with its last value, as JSON readers take it). Strings
// escape only '"', '\' and controls below U+0020; integers stay integers, doubles keep their value.

// Pretty form: two-space indent, ": " after names, empty {} and [] on one line, no final newline.
std::string pretty_json_text(const host::JsonValue& value);
// Takes the text in pieces of a few hundred KiB, so no whole copy of a large file is held.
using TextDrain = std::function<void(std::string_view)>;

// Appends the pretty form of a value that starts `level` indents deep. With a drain, `out` is
// handed to it and emptied each time it has grown past a piece.
void append_pretty_json(std::string& out, const host::JsonValue& value, int level, const TextDrain& drain = {});
// Compact form with the same member order, as command replies carry it.
std::string sorted_compact_json(const host::JsonValue& value);

}  // namespace quillet
