#pragma once

#include <string>
#include <string_view>

namespace quillet {

// One pass left to right: "%" and two hex digits (either case) become that byte; anything else,
// a lone "%" included, is copied. A decoded "%" never starts another escape.
std::string percent_decode(std::string_view text);

}  // namespace quillet
