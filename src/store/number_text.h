#pragma once

#include <optional>
#include <string_view>

#include "host/json.h"

namespace quillet {

// Numbers read from the store's files keep their text, in the host's form for a number kept as its
// text (a string value that starts with the byte 0xFF), so writing them back needs no conversion to
// a double and back. The host keeps a page's integers too wide for 64 bits the same way.
inline constexpr char NUMBER_TEXT_MARK = host::NUMBER_TEXT_MARK;

// The number's text when the value is a number kept as its text.
inline std::optional<std::string_view> number_text(const host::JsonValue& value) {
  return host::json_number_text(value);
}

// A text value: a string that is not a number kept as its text.
inline bool is_text(const host::JsonValue& value) { return host::json_is_text(value); }

}  // namespace quillet
