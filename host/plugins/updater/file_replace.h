#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "host/result.h"

namespace host::updater {

// Replaces the file at `target` with `bytes` in one step: a temporary file beside it with the
// target's mode is written, synced and renamed over it, then the folder is synced. On any failure
// the target is unchanged and the temporary file is gone.
Result<void> replace_file(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

// Removes the temporary files of earlier replacements of `target` that never reached their rename
// (the process ended in between): this user's regular files beside it named as replace_file names them.
void remove_stale_replacements(const std::filesystem::path& target);

}  // namespace host::updater
