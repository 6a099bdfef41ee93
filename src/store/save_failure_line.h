#pragma once

#include <string>
#include <string_view>

namespace quillet {

// The standard error line for a save the store could not write: "note <id> not saved: <reason>".
// The page tries such a save again, but a program that ends meanwhile cannot, and then this line is
// all that tells of it. Control characters become "?" and a long id is cut, so a page's id cannot
// write to the terminal or flood it.
std::string save_failure_line(std::string_view id, std::string_view reason);

}  // namespace quillet
