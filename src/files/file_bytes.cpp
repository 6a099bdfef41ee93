#include "files/file_bytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "host/text.h"
#include "host/unique_fd.h"

namespace quillet {

namespace {

constexpr std::string_view kTooBig = "This file is too big to be a Quillet file.";
constexpr std::string_view kNotRegular = "Not a regular file";

host::Error read_error(std::string_view path, std::string_view reason) {
  return host::fail("Could not read " + std::string(path) + ": " + std::string(reason));
}
host::Error read_error(std::string_view path, int error) { return read_error(path, std::strerror(error)); }

host::Error write_error(std::string_view path, std::string_view reason) {
  return host::fail("Could not write " + std::string(path) + ": " + std::string(reason));
}
host::Error write_error(std::string_view path, int error) { return write_error(path, std::strerror(error)); }

// Both answer only once another process takes the other end, and the main thread must not wait.
bool waits_for_a_peer(mode_t mode) { return S_ISFIFO(mode) || S_ISSOCK(mode); }

// Opens without waiting for anyone, and refuses a FIFO or socket (also one put there since a
// check of the path); the error is the reason alone.
host::Result<host::UniqueFd> open_without_waiting(const std::string& path, int flags) {
  host::UniqueFd fd(::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666));
  struct stat info;
  if (!fd.valid()) {
    int error = errno;
    // The answer of a FIFO that no one reads, and of a socket.
    if (error == ENXIO && ::stat(path.c_str(), &info) == 0 && waits_for_a_peer(info.st_mode))
      return host::fail(std::string(kNotRegular));
    return host::fail(std::strerror(error));
  }
  if (::fstat(fd.get(), &info) != 0) return host::fail(std::strerror(errno));
  if (waits_for_a_peer(info.st_mode)) return host::fail(std::string(kNotRegular));
  return fd;
}

bool header_text_allowed(std::string_view value) {
  for (char c : value) {
    auto byte = static_cast<unsigned char>(c);
    if (byte != '\t' && (byte < 0x20 || byte > 0x7E)) return false;
  }
  return true;
}

}  // namespace

host::Result<host::Bytes> read_file_bytes(std::string_view path) {
  // A NUL would silently cut the path short and name another file.
  if (path.find('\0') != std::string_view::npos) return read_error(path, EINVAL);
  const std::string name(path);
  struct stat info;
  if (::stat(name.c_str(), &info) != 0) return read_error(path, errno);
  if (static_cast<std::uint64_t>(info.st_size) > MAX_NOTE_FILE_BYTES) return host::fail(std::string(kTooBig));

  host::Result<host::UniqueFd> opened = open_without_waiting(name, O_RDONLY);
  if (!opened) return read_error(path, opened.error());
  host::UniqueFd fd = std::move(opened).value();
  host::Bytes bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  std::uint8_t chunk[65536];
  for (;;) {
    ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) continue;
      return read_error(path, errno);
    }
    if (got == 0) break;
    bytes.insert(bytes.end(), chunk, chunk + got);
    // Files whose size the metadata does not tell (devices, growing files) stop at the limit.
    if (bytes.size() > MAX_NOTE_FILE_BYTES) return host::fail(std::string(kTooBig));
  }
  return bytes;
}

host::Result<void> write_file_bytes(const host::CommandRequest& request) {
  if (!request.raw) return host::fail("expected raw bytes");
  auto header = request.headers.find("x-path");
  if (header == request.headers.end() || !header_text_allowed(header->second)) return host::fail("missing path");
  const std::string path = host::utf8_lossy(host::percent_decode(header->second));
  if (path.find('\0') != std::string::npos) return write_error(path, EINVAL);

  host::Result<host::UniqueFd> opened = open_without_waiting(path, O_WRONLY | O_CREAT | O_TRUNC);
  if (!opened) return write_error(path, opened.error());
  host::UniqueFd fd = std::move(opened).value();
  const std::uint8_t* next = request.bytes.data();
  std::size_t left = request.bytes.size();
  while (left > 0) {
    ssize_t written = ::write(fd.get(), next, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return write_error(path, errno);
    }
    next += written;
    left -= static_cast<std::size_t>(written);
  }
  // Some file systems report a failed write only when the file is closed.
  if (fd.close() != 0 && errno != EINTR) return write_error(path, errno);
  return {};
}

}  // namespace quillet
