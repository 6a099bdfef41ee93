#pragma once

#include <filesystem>
#include <string_view>

#include "host/result.h"

namespace quillet {

// Replaces `target` with `bytes` through "<target>.tmp": write, sync, rename over the target,
// then sync the folder, so a crash leaves the old or the new complete file. Fails with the
// system's error text; a failed write or rename leaves the target untouched and the temporary
// file where it is.
host::Result<void> atomic_write(const std::filesystem::path& target, std::string_view bytes);

}  // namespace quillet
