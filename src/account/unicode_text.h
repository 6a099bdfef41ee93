#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace quillet {

// Helpers over well-formed UTF-8 text (as host::utf8_lossy gives it). "Characters" are Unicode
// scalar values; white space is the Unicode White_Space property.

bool is_white_space(char32_t c);
std::string_view trim_white_space(std::string_view text);
// The words between runs of white space; none for a text of white space only.
std::vector<std::string_view> split_white_space(std::string_view text);
// The first `count` characters, or the whole text when it is shorter.
std::string_view first_characters(std::string_view text, std::size_t count);

}  // namespace quillet
