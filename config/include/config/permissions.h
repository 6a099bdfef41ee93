#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/app_context.h"
#include "host/result.h"

namespace quillet {

// A permission of an area beyond the allow-/deny- pair of each command.
struct ExtraPermission {
  std::string_view name;
  std::vector<std::string_view> commands{};
  std::vector<std::string_view> allowed_urls{};  // the opener's URL scope
};

// One area's permission definitions. Every command C has "allow-C'" and "deny-C'" (C' is C with
// "_" replaced by "-"); identifiers are "core:<area>:<permission>" for core areas and
// "<area>:<permission>" for plugin areas.
struct AreaDefinition {
  std::string_view area;
  bool core = false;
  std::vector<std::string_view> commands{};
  // The `default` set: every command's allow permission, or those of `default_commands`.
  bool default_all = false;
  std::vector<std::string_view> default_commands{};
  std::vector<ExtraPermission> extra{};
  std::vector<std::string_view> default_extra{};  // names from `extra` that the `default` set holds
};

const std::vector<AreaDefinition>& core_area_definitions();
const std::vector<AreaDefinition>& plugin_area_definitions();

// A grant of permissions, named by identifier, to the pages of the app in windows whose label
// matches one of the patterns.
struct CapabilityDeclaration {
  std::vector<std::string> windows;
  std::vector<std::string> permissions;
};

// The identifiers as the commands they grant (allows less denies), the URL scope they carry and
// every defined command. Fails on an identifier that names no permission or set.
host::Result<host::CapabilitySet> resolve_capability(const CapabilityDeclaration& declaration);

// "allow-" or "deny-" followed by the command with "_" written as "-".
std::string command_permission(std::string_view verb, std::string_view command);

}  // namespace quillet
