#include "store/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quillet {

namespace {

host::Error system_error(int error) { return host::fail(std::strerror(error)); }

}  // namespace

host::Result<AtomicFile> AtomicFile::create(const std::filesystem::path& target) {
  std::string temp = target.string() + ".tmp";
  host::UniqueFd fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd.valid()) return system_error(errno);
  return AtomicFile(target, std::move(temp), std::move(fd));
}

void AtomicFile::write(std::string_view bytes) {
  while (error_ == 0 && !bytes.empty()) {
    ssize_t written = ::write(fd_.get(), bytes.data(), bytes.size());
    if (written < 0) {
      if (errno != EINTR) error_ = errno;
      continue;
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

host::Result<void> AtomicFile::commit() {
  if (error_ != 0) return system_error(error_);
  if (::fsync(fd_.get()) != 0) return system_error(errno);
  struct stat written;
  bool stamped = ::fstat(fd_.get(), &written) == 0;
  if (fd_.close() != 0 && errno != EINTR) return system_error(errno);
  if (::rename(temp_.c_str(), target_.c_str()) != 0) return system_error(errno);
  struct stat placed;
  if (stamped && ::stat(target_.c_str(), &placed) == 0) {
    // The rename moves the change time on; all else is still the written file's, unless another
    // program got in between.
    FileStamp expected = stamp_of(written);
    expected.changed_ns = nanoseconds(placed.st_ctim);
    if (stamp_of(placed) == expected) placed_ = stamp_of(placed);
  }
  // Makes the rename itself durable. The new file is already in place and seen by every reader,
  // so a failure here is not reported as a lost write.
  std::filesystem::path folder = target_.parent_path();
  if (folder.empty()) folder = ".";
  host::UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (dir.valid()) ::fsync(dir.get());
  return {};
}

host::Result<void> atomic_write(const std::filesystem::path& target, std::string_view bytes) {
  auto file = AtomicFile::create(target);
  if (!file) return host::fail(file.error());
  file.value().write(bytes);
  return file.value().commit();
}

}  // namespace quillet
