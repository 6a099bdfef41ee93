#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host::updater {

// A semantic version (2.0.0); build metadata is dropped when parsed.
struct SemVer {
  std::uint64_t major = 0, minor = 0, patch = 0;
  std::vector<std::string> pre_release;  // dot-separated identifiers, none for a release
};

// Accepts one leading "v". None when the text is not a semantic version.
std::optional<SemVer> parse_semver(std::string_view text);

// Negative, zero or positive as `a` orders before, with or after `b` (precedence of semver 2.0).
int compare_semver(const SemVer& a, const SemVer& b);

}  // namespace host::updater
