#include "lib/atomic_write.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "host/unique_fd.h"

namespace quillet {

namespace {

host::Error system_error(int error) { return host::fail(std::strerror(error)); }

}  // namespace

host::Result<void> atomic_write(const std::filesystem::path& target, std::string_view bytes) {
  const std::string temp = target.string() + ".tmp";
  host::UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd.valid()) return system_error(errno);
  const char* next = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t written = ::write(fd.get(), next, left);
    if (written < 0) {
      if (errno == EINTR) continue;
      return system_error(errno);
    }
    next += written;
    left -= static_cast<std::size_t>(written);
  }
  if (::fsync(fd.get()) != 0) return system_error(errno);
  if (fd.close() != 0 && errno != EINTR) return system_error(errno);
  if (::rename(temp.c_str(), target.c_str()) != 0) return system_error(errno);
  // Makes the rename itself durable. The new file is already in place and seen by every reader,
  // so a failure here is not reported as a lost write.
  std::filesystem::path folder = target.parent_path();
  if (folder.empty()) folder = ".";
  host::UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) ::fsync(dir.get());
  return {};
}

}  // namespace quillet
