#pragma once

#include <string_view>

#include "host/json.h"

namespace quillet {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no cut sequence.
bool is_valid_utf8(std::string_view bytes);

// Every string and member name in the value is well-formed UTF-8. The parser turns a lone "\udc00"
// escape into surrogate bytes; written to a file, those would make it unreadable.
bool json_is_valid_utf8(const host::JsonValue& value);

}  // namespace quillet
