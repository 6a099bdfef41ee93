#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillet::testing {

// Another client of the session's Secret Service, seeing items by their service and account.

// Stores raw bytes, not necessarily text.
void store_raw_item(std::string_view service, std::string_view account, std::string_view bytes);
std::size_t count_items(std::string_view service, std::string_view account);
// Locks the default collection (it cannot be unlocked again without a prompt).
void lock_default_collection();

}  // namespace quillet::testing
