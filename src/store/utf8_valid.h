#pragma once

#include <cstddef>
#include <string_view>

#include "host/json.h"

namespace quillet {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no cut sequence.
bool is_valid_utf8(std::string_view bytes);

// is_valid_utf8 over bytes handed over in pieces split anywhere, even inside a character.
class Utf8Pieces {
 public:
  void feed(std::string_view bytes);
  // Whether all bytes fed so far are well-formed, with no character left cut at the end.
  bool valid() const { return valid_ && pending_size_ == 0; }

 private:
  unsigned char pending_[4] = {};
  std::size_t pending_size_ = 0;
  bool valid_ = true;
};

// Every string and member name in the value is well-formed UTF-8 (numbers kept as their text
// aside). The parser turns a lone "\udc00" escape into surrogate bytes; written to a file, those
// would make it unreadable.
bool json_is_valid_utf8(const host::JsonValue& value);

}  // namespace quillet
