/*
 * Swaps a program file for new content. A hidden temporary file is written in the same folder and
 * then renamed over the target, so the target is never seen half written. The TempFile guard
 * deletes that file on every early return until release is called after the rename. Temporaries
 * left by interrupted runs share a name pattern, which remove_stale_replacements uses to find and
 * delete them.
 */
#include "updater/file_replace.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "common/system_error.h"
#include "host/unique_fd.h"

namespace host::updater {

namespace {

// Removes the temporary file unless it was renamed into place.
class TempFile {
 public:
  explicit TempFile(std::string path) : path_(std::move(path)) {}
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
  }
  const std::string& path() const { return path_; }
  void release() { path_.clear(); }

 private:
  std::string path_;
};

using plugins::system_error;

constexpr std::string_view kTempSuffix = ".update-";
constexpr std::string_view kTempPlaceholder = "XXXXXX";

// For target /opt/app/prog the prefix is ".prog.update-", and replace_file appends six placeholder
// characters for mkostemp to fill in.
std::string temp_prefix(const std::filesystem::path& target) {
  return "." + target.filename().string() + std::string(kTempSuffix);
}

// A bare file name such as "prog" has an empty parent, so the current folder stands in.
std::filesystem::path folder_of(const std::filesystem::path& target) {
  std::filesystem::path folder = target.parent_path();
  return folder.empty() ? "." : folder;
}

}  // namespace

void remove_stale_replacements(const std::filesystem::path& target) {
  std::filesystem::path folder = folder_of(target);
  // A folder this user cannot change holds none of its update files (a system-wide install).
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return;
  std::string prefix = temp_prefix(target);
  std::error_code ec;
  std::filesystem::directory_iterator entry(folder, ec), end;
  for (; !ec && entry != end; entry.increment(ec)) {
    const std::filesystem::path& path = entry->path();
    std::string name = path.filename().string();
    // Only names exactly the prefix plus six characters long match, which is the shape mkostemp
    // leaves.
    if (name.size() != prefix.size() + kTempPlaceholder.size() || !name.starts_with(prefix)) continue;
    struct stat info {};
    // lstat keeps symbolic links from being followed, and only regular files owned by the
    // effective user are removed.
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) continue;
    ::unlink(path.c_str());
  }
}

Result<void> replace_file(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
  struct stat info {};
  if (::stat(target.c_str(), &info) != 0)
    return fail(system_error("the program file " + target.string() + " is not there"));
  std::filesystem::path folder = folder_of(target);

  std::string pattern = (folder / (temp_prefix(target) + std::string(kTempPlaceholder))).string();
  // mkostemp rewrites the placeholder inside pattern, so pattern holds the real name afterwards
  // and TempFile is built from it only now.
  UniqueFd fd(::mkostemp(pattern.data(), O_CLOEXEC));
  if (!fd.valid()) return fail(system_error("could not create the update file beside " + target.string()));
  TempFile temp(pattern);

  // Copies the target's permission bits, including setuid, setgid and sticky, so the replacement
  // keeps the same mode.
  if (::fchmod(fd.get(), info.st_mode & 07777) != 0) return fail(system_error("could not set the update file's mode"));
  std::size_t written = 0;
  while (written < bytes.size()) {
    ssize_t n = ::write(fd.get(), bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(system_error("could not write the update file"));
    }
    written += static_cast<std::size_t>(n);
  }
  // The data is flushed before the rename so the target name never points at content not yet on
  // disk; close is checked too, since it can report a deferred write error.
  if (::fsync(fd.get()) != 0) return fail(system_error("could not write the update file"));
  if (fd.close() != 0) return fail(system_error("could not write the update file"));
  if (::rename(temp.path().c_str(), target.c_str()) != 0)
    return fail(system_error("could not put the update in place of " + target.string()));
  temp.release();

  // The rename is durable only once the folder is synced; the update is in place either way.
  UniqueFd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid() || ::fsync(dir.get()) != 0) return fail(system_error("could not sync the program's folder"));
  return {};
}

}  // namespace host::updater
