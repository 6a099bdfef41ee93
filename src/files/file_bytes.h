#pragma once

#include <cstdint>
#include <string_view>

#include "host/command.h"
#include "host/result.h"

namespace quillet {

// The largest note file that is read: 50 MiB.
inline constexpr std::uint64_t MAX_NOTE_FILE_BYTES = 52'428'800;

// Neither command waits on a FIFO or a socket: both refuse them as not regular files.

// The whole content of the file at `path` (links followed), at most MAX_NOTE_FILE_BYTES.
host::Result<host::Bytes> read_file_bytes(std::string_view path);

// Writes the raw body to the percent-encoded path of the "x-path" header, in place.
host::Result<void> write_file_bytes(const host::CommandRequest& request);

}  // namespace quillet
