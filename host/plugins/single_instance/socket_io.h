#pragma once

#include <sys/un.h>

#include <cstddef>
#include <filesystem>
#include <optional>

namespace host::plugins {

// The address of a Unix socket file, or none when the path does not fit.
std::optional<sockaddr_un> unix_address(const std::filesystem::path& path);
// Sets both the send and the receive timeout of a socket.
void set_io_timeout(int fd, int seconds);
// Writes or reads all bytes, retrying interrupted and partial calls. False on error or end of
// stream (errno tells which; 0 at end of stream).
bool send_all(int fd, const void* data, std::size_t size);
bool recv_all(int fd, void* data, std::size_t size);

}  // namespace host::plugins
