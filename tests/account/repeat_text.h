#pragma once

#include <string>
#include <string_view>

namespace quillet::testing {

// `unit` written `times` times, for texts measured in characters of several bytes.
inline std::string repeat(std::string_view unit, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += unit;
  return out;
}

}  // namespace quillet::testing
