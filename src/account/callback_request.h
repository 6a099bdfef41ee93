#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillet {

// The parameters of a sign-in callback that are passed on to the pages.
struct CallbackParams {
  std::optional<std::string> code;
  std::optional<std::string> state;
  std::optional<std::string> error;
};

// Values are cut to this many characters.
inline constexpr std::size_t MAX_CALLBACK_VALUE_CHARS = 512;

// "+" is a space and "%" with two hex digits the byte they spell; a bad escape stays as it is. The
// bytes are then read as UTF-8 with each bad sequence replaced by U+FFFD.
std::string decode_query_component(std::string_view component);

// The query of a request (received text, already well-formed UTF-8) whose first line is a GET of
// "/callback"; empty without "?"; none for any other request.
std::optional<std::string_view> callback_query(std::string_view request);

// Only "code", "state" and "error" are kept; a later piece replaces an earlier one.
CallbackParams query_parameters(std::string_view query);

}  // namespace quillet
