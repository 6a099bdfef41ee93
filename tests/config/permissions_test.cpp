/*
 * Checks the permission tables and the resolver built on them: each area's command list, what each
 * area's default permission grants, named allow and deny permissions, rejection of unknown
 * identifiers, and the capability the app ships with. The helpers resolve a list of permission
 * identifiers for the window label main and turn the granted commands into a plain set. That lets
 * expectations be written against full plugin:<area>|<command> strings. The expected app-wide
 * grants come from the grant table header, and the window default is derived from that table.
 */
#include "config/permissions.h"

#include <gtest/gtest.h>

#include <map>

#include "config/capabilities.h"
#include "grant_table.h"

namespace quillet {
namespace {

// Builds full identifiers for the given names under def's area. Because the result is a set it
// collapses repeats, which the first test uses to spot an area that lists a command twice.
std::set<std::string> commands_of(const AreaDefinition& def, const std::vector<std::string_view>& names) {
  std::set<std::string> out;
  for (std::string_view name : names) out.insert("plugin:" + std::string(def.area) + "|" + std::string(name));
  return out;
}

// Core areas come first, then plugin areas, each in the order its definition function yields them.
std::vector<const AreaDefinition*> all_areas() {
  std::vector<const AreaDefinition*> areas;
  for (const AreaDefinition& def : core_area_definitions()) areas.push_back(&def);
  for (const AreaDefinition& def : plugin_area_definitions()) areas.push_back(&def);
  return areas;
}

// Permission prefix for an area: core areas get core:, so window gives core:window: while dialog
// gives dialog:.
std::string prefix(const AreaDefinition& def) { return (def.core ? "core:" : "") + std::string(def.area) + ":"; }

// A failed resolution records a non-fatal test failure carrying the resolver's message and yields
// an empty set, so the calling test carries on and its later checks fail as well.
host::CapabilitySet resolve(std::vector<std::string> permissions) {
  host::Result<host::CapabilitySet> set = resolve_capability({{"main"}, std::move(permissions)});
  EXPECT_TRUE(set.ok()) << set.error();
  return set.ok() ? set.value() : host::CapabilitySet{};
}

std::set<std::string> granted(const host::CapabilitySet& set) { return {set.granted.begin(), set.granted.end()}; }

TEST(Permissions, EveryAreaDefinesItsCommandsOnce) {
  std::map<std::string, std::size_t> counts;
  std::set<std::string> every;
  for (const AreaDefinition* def : all_areas()) {
    counts[std::string(def->area)] = def->commands.size();
    std::set<std::string> own = commands_of(*def, def->commands);
    EXPECT_EQ(own.size(), def->commands.size()) << def->area << " repeats a command";
    every.insert(own.begin(), own.end());
  }
  // The per-area sizes add up to 189 (18+4+5+22+9+1+16+18+79+3+5+3+2+4). The union checked next
  // must match that sum, which holds only if no area repeats a command.
  EXPECT_EQ(counts, (std::map<std::string, std::size_t>{{"app", 18},
                                                        {"event", 4},
                                                        {"image", 5},
                                                        {"menu", 22},
                                                        {"path", 9},
                                                        {"resources", 1},
                                                        {"tray", 16},
                                                        {"webview", 18},
                                                        {"window", 79},
                                                        {"dialog", 3},
                                                        {"global-shortcut", 5},
                                                        {"opener", 3},
                                                        {"process", 2},
                                                        {"updater", 4}}));
  EXPECT_EQ(every.size(), 189u);
  EXPECT_EQ(granted(resolve({})).size(), 0u);
  // Resolving no permissions grants nothing, yet the result still reports every command defined by
  // any area.
  EXPECT_EQ(resolve({}).defined, (std::set<std::string, std::less<>>(every.begin(), every.end())));
}

TEST(Permissions, DefaultSets) {
  std::set<std::string> window_default;
  for (const std::string& command : testing::expected_granted_commands())
    if (command.starts_with("plugin:window|")) window_default.insert(command);
  // The window default is the table's window grants minus these eight. Each erase must remove
  // exactly one entry, so a name absent from the table fails here, leaving 36 − 8 = 28.
  for (const char* beyond :
       {"close", "destroy", "minimize", "set_always_on_top", "set_focus", "set_size", "set_title", "start_dragging"})
    ASSERT_EQ(window_default.erase(std::string("plugin:window|") + beyond), 1u) << beyond;
  ASSERT_EQ(window_default.size(), 28u);

  std::set<std::string> core_default;
  for (const AreaDefinition* def : all_areas()) {
    std::set<std::string> expected;
    if (def->area == "app") {
      expected = commands_of(*def, {"version", "name", "framework_version", "identifier", "bundle_type",
                                    "register_listener", "remove_listener", "supports_multiple_windows"});
    } else if (def->area == "webview") {
      expected =
          commands_of(*def, {"get_all_webviews", "webview_position", "webview_size", "internal_toggle_devtools"});
    } else if (def->area == "window") {
      expected = window_default;
    } else if (def->area == "global-shortcut") {
      expected = {};
    } else if (def->area == "opener") {
      expected = commands_of(*def, {"open_url", "reveal_item_in_dir"});
    } else {
      expected = commands_of(*def, def->commands);  // every command, dialog's message included
    }
    // Each area's default is resolved on its own, for example core:window:default or
    // opener:default.
    host::CapabilitySet set = resolve({prefix(*def) + "default"});
    EXPECT_EQ(granted(set), expected) << def->area;
    // Only the opener default brings a URL scope; every other default leaves it empty.
    EXPECT_EQ(set.opener_url_scope.empty(), def->area != "opener") << def->area;
    if (def->core) core_default.insert(expected.begin(), expected.end());
  }
  // The expected total matches app 8 + event 4 + image 5 + menu 22 + path 9 + resources 1 + tray
  // 16 + webview 4 + window 28 = 97. core:default must then grant exactly the union collected
  // above.
  EXPECT_EQ(core_default.size(), 97u);
  EXPECT_EQ(granted(resolve({"core:default"})), core_default);
}

TEST(Permissions, NamedPermissionsGrantTheirCommands) {
  struct Case {
    const char* permission;
    std::set<std::string> commands;
  };
  // Ask, confirm and message all map onto the single dialog message command. allow-default-urls
  // grants no command but sets the URL scope, and a deny permission on its own grants nothing.
  const Case cases[] = {
      {"core:window:allow-set-always-on-top", {"plugin:window|set_always_on_top"}},
      {"core:event:allow-emit-to", {"plugin:event|emit_to"}},
      {"dialog:allow-ask", {"plugin:dialog|message"}},
      {"dialog:allow-confirm", {"plugin:dialog|message"}},
      {"dialog:allow-message", {"plugin:dialog|message"}},
      {"global-shortcut:allow-unregister-all", {"plugin:global-shortcut|unregister_all"}},
      {"opener:allow-default-urls", {}},
      {"core:window:deny-close", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(granted(resolve({c.permission})), c.commands) << c.permission;
  EXPECT_EQ(resolve({"opener:allow-default-urls"}).opener_url_scope,
            (std::vector<std::string>{"mailto:*", "tel:*", "http://*", "https://*"}));
}

TEST(Permissions, DenyWinsOverAllow) {
  // The deny on title holds whatever the order of the identifiers, even against an explicit allow.
  // The 28 default window commands therefore drop to 27.
  host::CapabilitySet set = resolve({"core:window:deny-title", "core:window:default", "core:window:allow-title"});
  EXPECT_FALSE(set.granted.contains("plugin:window|title"));
  EXPECT_TRUE(set.granted.contains("plugin:window|theme"));
  EXPECT_EQ(set.granted.size(), 27u);
}

TEST(Permissions, UnknownIdentifiersFailTheResolution) {
  // Each case fails even beside core:default: an undefined action, a core area missing core:, a
  // plugin area written as core, a misspelt default, underscores where identifiers use hyphens, an
  // empty string, and a bare prefix or area name.
  for (const char* unknown : {"core:window:allow-fly", "window:allow-close", "core:dialog:allow-open",
                              "dialog:default2", "core:window:allow-set_size", "", "core", "opener"}) {
    host::Result<host::CapabilitySet> set = resolve_capability({{"main"}, {"core:default", unknown}});
    ASSERT_FALSE(set.ok()) << unknown;
    EXPECT_EQ(set.error(), "unknown permission `" + std::string(unknown) + "`");
  }
}

TEST(Permissions, TheAppCapabilityIsExactlyTheGrantTable) {
  // The shipped capability grants the table's 115 commands to windows main and note-* with the
  // default opener URL scope, while still defining all 189 commands.
  host::CapabilitySet set = app_capabilities();
  EXPECT_EQ(granted(set), testing::expected_granted_commands());
  EXPECT_EQ(set.granted.size(), 115u);
  EXPECT_EQ(set.window_patterns, (std::vector<std::string>{"main", "note-*"}));
  EXPECT_EQ(set.opener_url_scope, (std::vector<std::string>{"mailto:*", "tel:*", "http://*", "https://*"}));
  EXPECT_EQ(set.defined.size(), 189u);
}

}  // namespace
}  // namespace quillet
