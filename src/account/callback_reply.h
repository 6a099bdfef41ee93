#pragma once

#include <string>
#include <string_view>

namespace quillet {

// The whole answer to anything but a sign-in callback.
inline constexpr std::string_view CALLBACK_NOT_FOUND_REPLY =
    "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

// The whole answer to the sign-in callback: the page telling the user to go back to the app.
std::string callback_ok_reply();

}  // namespace quillet
