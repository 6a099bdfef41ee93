#pragma once

#include <string>
#include <string_view>

namespace quillet {

// The bytes as UTF-8 text: each maximal ill-formed subsequence becomes one U+FFFD.
std::string utf8_lossy(std::string_view bytes);

}  // namespace quillet
