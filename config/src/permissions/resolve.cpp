/*
 * Turns permission identifiers into the framework commands a capability grants. A registry built
 * once from the core and plugin area definitions maps each identifier to its allowed and denied
 * commands, URL patterns and included identifiers. resolve_capability collects each requested
 * identifier, following includes depth-first, then keeps the allowed commands that no collected
 * deny names.
 */
#include <algorithm>
#include <map>
#include <set>

#include "config/permissions.h"

namespace quillet {

namespace {

// A permission or a permission set: what it allows, denies and scopes, and the identifiers it holds.
struct Entry {
  std::vector<std::string> allows;
  std::vector<std::string> denies;
  std::vector<std::string> urls;
  std::vector<std::string> includes;
};

struct Registry {
  // std::less<> lets find take a string_view without building a string.
  std::map<std::string, Entry, std::less<>> entries;
  // Every command of every area, granted or not.
  std::set<std::string, std::less<>> defined;
};

// Area "dialog" and command "open" give "plugin:dialog|open"; core areas use the same "plugin:"
// form.
std::string framework_command(std::string_view area, std::string_view command) {
  return "plugin:" + std::string(area) + "|" + std::string(command);
}

void add_area(Registry& registry, const AreaDefinition& def, Entry& core_default) {
  // For example "core:window:" for a core area, "dialog:" for a plugin area.
  std::string prefix = (def.core ? "core:" : "") + std::string(def.area) + ":";
  Entry defaults;
  for (std::string_view command : def.commands) {
    std::string full = framework_command(def.area, command);
    registry.defined.insert(full);
    registry.entries[prefix + command_permission("allow", command)].allows.push_back(full);
    registry.entries[prefix + command_permission("deny", command)].denies.push_back(full);
    // An area setting both default_all and default_commands would list an allow twice; collect
    // skips the repeat.
    if (def.default_all) defaults.includes.push_back(prefix + command_permission("allow", command));
  }
  for (std::string_view command : def.default_commands)
    defaults.includes.push_back(prefix + command_permission("allow", command));
  for (const ExtraPermission& extra : def.extra) {
    Entry& entry = registry.entries[prefix + std::string(extra.name)];
    for (std::string_view command : extra.commands) entry.allows.push_back(framework_command(def.area, command));
    entry.urls.assign(extra.allowed_urls.begin(), extra.allowed_urls.end());
  }
  for (std::string_view name : def.default_extra) defaults.includes.push_back(prefix + std::string(name));
  // Every area gets a default entry, even an empty one such as "global-shortcut:default".
  registry.entries[prefix + "default"] = std::move(defaults);
  // Only core areas join core:default; a plugin area's default must be named, as "opener:default".
  if (def.core) core_default.includes.push_back(prefix + "default");
}

const Registry& registry() {
  // Built on first use through a function-local static; later calls reuse it.
  static const Registry kRegistry = [] {
    Registry built;
    Entry core_default;
    for (const AreaDefinition& def : core_area_definitions()) add_area(built, def, core_default);
    for (const AreaDefinition& def : plugin_area_definitions()) add_area(built, def, core_default);
    built.entries["core:default"] = std::move(core_default);
    return built;
  }();
  return kRegistry;
}

struct Collected {
  std::set<std::string, std::less<>> allowed, denied;
  std::vector<std::string> urls;
  std::set<std::string, std::less<>> seen;
};

// Fails on the first unknown identifier, naming it. An identifier already seen returns at once, so
// includes that repeat or loop are walked only once, and URLs keep their first-seen order without
// duplicates.
host::Result<void> collect(std::string_view identifier, Collected& out) {
  const Registry& known = registry();
  auto it = known.entries.find(identifier);
  if (it == known.entries.end()) return host::fail("unknown permission `" + std::string(identifier) + "`");
  if (!out.seen.insert(it->first).second) return {};
  const Entry& entry = it->second;
  out.allowed.insert(entry.allows.begin(), entry.allows.end());
  out.denied.insert(entry.denies.begin(), entry.denies.end());
  for (const std::string& url : entry.urls)
    if (std::find(out.urls.begin(), out.urls.end(), url) == out.urls.end()) out.urls.push_back(url);
  for (const std::string& included : entry.includes) {
    host::Result<void> done = collect(included, out);
    if (!done) return done;
  }
  return {};
}

}  // namespace

// command_permission("allow", "set_always_on_top") gives "allow-set-always-on-top"; underscores in
// the verb would also become hyphens.
std::string command_permission(std::string_view verb, std::string_view command) {
  std::string name = std::string(verb) + "-" + std::string(command);
  std::replace(name.begin(), name.end(), '_', '-');
  return name;
}

host::Result<host::CapabilitySet> resolve_capability(const CapabilityDeclaration& declaration) {
  Collected collected;
  for (const std::string& identifier : declaration.permissions) {
    host::Result<void> done = collect(identifier, collected);
    if (!done) return host::fail(done.error());
  }
  host::CapabilitySet set;
  set.window_patterns = declaration.windows;
  // A deny wins over any allow of the same command.
  for (const std::string& command : collected.allowed)
    if (!collected.denied.contains(command)) set.granted.insert(command);
  set.opener_url_scope = std::move(collected.urls);
  // Copied so the set can list every defined command, not just the granted ones.
  set.defined = registry().defined;
  return set;
}

}  // namespace quillet
