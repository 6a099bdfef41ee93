#pragma once

#include <string_view>

namespace quillet {

// Whether the path, lower-cased by Unicode case mapping, ends with ".quillet".
bool has_note_extension(std::string_view path);

}  // namespace quillet
