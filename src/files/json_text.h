#pragma once

#include <string>
#include <vector>

namespace quillet {

// Compact JSON array of the texts, in order.
std::string json_string_array(const std::vector<std::string>& texts);

}  // namespace quillet
