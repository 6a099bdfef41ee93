#pragma once

#include <optional>
#include <string_view>

#include "host/json.h"

namespace quillet {

// Numbers read from the store's files keep their text: they are held as string values that start
// with the byte 0xFF, which no UTF-8 text holds, so writing them back needs no conversion to a
// double and back. Only the file reader makes such values.
inline constexpr char NUMBER_TEXT_MARK = '\xFF';

// The number's text when the value is a number read from a file.
inline std::optional<std::string_view> number_text(const host::JsonValue& value) {
  if (!value.IsString() || value.GetStringLength() == 0 || value.GetString()[0] != NUMBER_TEXT_MARK)
    return std::nullopt;
  return std::string_view(value.GetString() + 1, value.GetStringLength() - 1);
}

// A text value: a string that is not a number read from a file.
inline bool is_text(const host::JsonValue& value) { return value.IsString() && !number_text(value); }

}  // namespace quillet
