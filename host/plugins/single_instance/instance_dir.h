#pragma once

#include <filesystem>
#include <string_view>

#include "host/result.h"

namespace host::plugins {

// The per-user folder that holds the instance socket and its lock file:
// $XDG_RUNTIME_DIR/<identifier> when that runtime folder is usable and the socket's path fits a
// Unix socket address, else $TMPDIR/<identifier>-<uid> on the same terms, else
// /tmp/<identifier>-<uid>. Created 0700 and refused unless it is a real directory of this user that
// no one else may enter.
Result<std::filesystem::path> prepare_instance_dir(std::string_view identifier);

}  // namespace host::plugins
