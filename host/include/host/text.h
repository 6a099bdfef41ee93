#pragma once

#include <string>
#include <string_view>

namespace host {

// The bytes as UTF-8 text: each maximal ill-formed subsequence becomes one U+FFFD.
std::string utf8_lossy(std::string_view bytes);

// Whether utf8_lossy would keep the bytes as they are.
bool is_utf8(std::string_view bytes);

// One pass left to right: "%" and two hex digits (either case) become that byte; anything else,
// a lone "%" included, is copied. A decoded "%" never starts another escape.
std::string percent_decode(std::string_view text);

// A-Z become a-z; every other byte, UTF-8 sequences included, is kept as it is.
std::string lower_ascii(std::string_view text);

}  // namespace host
