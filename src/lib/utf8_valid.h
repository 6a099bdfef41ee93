#pragma once

#include <string_view>

namespace quillet {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no cut sequence.
bool is_valid_utf8(std::string_view bytes);

}  // namespace quillet
