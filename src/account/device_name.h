#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillet {

// The answer when the computer has no usable name.
inline constexpr std::string_view FALLBACK_DEVICE_NAME = "Mac";
inline constexpr std::size_t MAX_DEVICE_NAME_CHARS = 80;

// A name's bytes read as UTF-8 (bad sequences as U+FFFD), trimmed of white space and cut to its
// first 80 characters; none when nothing is left.
std::optional<std::string> clean_device_name(std::string_view raw);

// PRETTY_HOSTNAME from the text of a machine-info file (KEY=VALUE lines, values possibly quoted, as
// hostnamectl writes them); none when it is not set.
std::optional<std::string> pretty_hostname(std::string_view machine_info);

// The pretty host name when it has any text, else the host name, else "Mac".
std::string choose_device_name(const std::optional<std::string>& pretty, const std::optional<std::string>& host);

// `vt_account_device_name`: from /etc/machine-info and the system's host name. Never fails.
std::string account_device_name();

}  // namespace quillet
