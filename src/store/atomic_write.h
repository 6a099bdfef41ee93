#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "host/result.h"
#include "host/unique_fd.h"
#include "store/notes_write_record.h"

namespace quillet {

// Replaces a file through "<target>.tmp": written, synced, renamed over the target, then the
// folder synced, so a crash leaves the old or the new complete file. Failures carry the system's
// error text; a failed write or rename leaves the target untouched and the temporary file where
// it is.
class AtomicFile {
 public:
  // Creates or truncates the temporary file (0666 before the umask).
  static host::Result<AtomicFile> create(const std::filesystem::path& target);

  // The first failure is kept and reported by commit; later writes are skipped.
  void write(std::string_view bytes);
  host::Result<void> commit();
  // After a successful commit: the new file's stamp, if the target was still that file just after
  // the rename.
  const std::optional<FileStamp>& placed() const { return placed_; }

 private:
  AtomicFile(std::filesystem::path target, std::string temp, host::UniqueFd fd)
      : target_(std::move(target)), temp_(std::move(temp)), fd_(std::move(fd)) {}

  std::filesystem::path target_;
  std::string temp_;
  host::UniqueFd fd_;
  int error_ = 0;
  std::optional<FileStamp> placed_;
};

// The whole content at once.
host::Result<void> atomic_write(const std::filesystem::path& target, std::string_view bytes);

}  // namespace quillet
