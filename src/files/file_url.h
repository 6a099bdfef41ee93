#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillet {

// The local path a file URL names, as UTF-8 text; none when the URL has no path beginning with
// "/" or names a host other than "localhost". The scheme is not examined.
std::optional<std::string> file_url_path(std::string_view url);

}  // namespace quillet
