#pragma once

#include <string>
#include <string_view>

namespace host::plugins {

// The text with every ill-formed UTF-8 sequence replaced by U+FFFD (one per maximal subpart).
std::string to_valid_utf8(std::string_view bytes);

}  // namespace host::plugins
