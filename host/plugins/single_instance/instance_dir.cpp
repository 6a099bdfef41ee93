/*
 * Chooses the instance folder from up to three candidate bases, then creates it with mode 0700 and
 * accepts one that already exists. It then checks the entry with lstat: it must be a real
 * directory owned by the effective user, with no group or other permission bits. Every refusal
 * returns a message that names the path.
 */
#include "single_instance/instance_dir.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "common/system_error.h"
#include "host/plugins.h"
#include "single_instance/socket_io.h"

namespace host::plugins {

namespace {

// An absolute path naming an existing directory this user may create entries in.
bool usable_base(const char* value) {
  if (value == nullptr || value[0] != '/') return false;
  struct stat st {};
  // Write and search permission are both needed to create the socket and the lock file inside the
  // base.
  return ::stat(value, &st) == 0 && S_ISDIR(st.st_mode) && ::access(value, W_OK | X_OK) == 0;
}

// The folder under `base`, if its socket's path fits a Unix socket address.
std::optional<std::filesystem::path> folder_under(const char* base, const std::string& name) {
  if (!usable_base(base)) return std::nullopt;
  std::filesystem::path dir = std::filesystem::path(base) / name;
  // Rejects a base whose socket path would not fit a sockaddr_un path.
  if (!unix_address(dir / INSTANCE_SOCKET)) return std::nullopt;
  return dir;
}

std::string octal_mode(mode_t mode) {
  char text[8];
  // Keeps only the permission and special bits, so a directory mode of 040755 prints as "0755".
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

}  // namespace

Result<std::filesystem::path> prepare_instance_dir(std::string_view identifier) {
  // The euid keeps folders under shared bases such as /tmp apart per user; the runtime folder is
  // already per user, so it uses the bare identifier.
  std::string per_user = std::string(identifier) + "-" + std::to_string(::geteuid());
  std::optional<std::filesystem::path> found = folder_under(std::getenv("XDG_RUNTIME_DIR"), std::string(identifier));
  if (!found) found = folder_under(std::getenv("TMPDIR"), per_user);
  // The /tmp fallback gets no length check here.
  std::filesystem::path dir = found ? *found : std::filesystem::path("/tmp") / per_user;

  // EEXIST is accepted because the existing entry is checked below.
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
    return fail(system_error("cannot create the instance directory " + dir.string()));

  // lstat, so a planted symbolic link is refused rather than followed.
  struct stat st {};
  if (::lstat(dir.c_str(), &st) != 0)
    return fail(system_error("cannot inspect the instance directory " + dir.string()));
  if (S_ISLNK(st.st_mode)) return fail("the instance directory " + dir.string() + " is a symbolic link");
  if (!S_ISDIR(st.st_mode)) return fail("the instance directory " + dir.string() + " is not a directory");
  if (st.st_uid != ::geteuid()) return fail("the instance directory " + dir.string() + " belongs to another user");
  // Example: mode 0750 gives 0750 & 077 = 050, so the folder is refused.
  if ((st.st_mode & 077) != 0)
    return fail("the instance directory " + dir.string() + " is open to other users (mode " + octal_mode(st.st_mode) +
                ")");
  return dir;
}

}  // namespace host::plugins
