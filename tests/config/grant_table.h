/*
 * Holds a hand-written table of the commands the app's capability is expected to grant, grouped by
 * area, and flattens it into full command identifiers for the permission tests to compare against.
 * expected_grants builds the table once in a function-local static and returns a reference to it.
 * expected_granted_commands walks that table and prefixes each entry as plugin:<area>|<command>.
 */
#pragma once

#include <set>
#include <string>
#include <vector>

namespace quillet::testing {

// One area with its bare command names. The area string also forms the middle part of each full
// identifier, so a name may recur in several areas (image, menu and tray each list new) without
// clashing.
struct AreaCommands {
  std::string area;
  std::vector<std::string> commands;
};

// The 115 commands that the board and note windows may call, written out by hand.
inline const std::vector<AreaCommands>& expected_grants() {
  // The static is built on the first call and lives until the program ends, so the returned
  // reference stays valid. The per-area counts add up to the stated total: window 36, menu 22,
  // tray 16, path 9, app 8, image 5, event 4, updater 4, webview 4, dialog 2, opener 2, process 2,
  // resources 1.
  static const std::vector<AreaCommands> kGrants = {
      {"app",
       {"bundle_type", "identifier", "name", "register_listener", "remove_listener", "supports_multiple_windows",
        "framework_version", "version"}},
      {"dialog", {"open", "save"}},
      {"event", {"emit", "emit_to", "listen", "unlisten"}},
      {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
      {"menu",
       {"append",
        "create_default",
        "get",
        "insert",
        "is_checked",
        "is_enabled",
        "items",
        "new",
        "popup",
        "prepend",
        "remove",
        "remove_at",
        "set_accelerator",
        "set_as_app_menu",
        "set_as_help_menu_for_nsapp",
        "set_as_window_menu",
        "set_as_windows_menu_for_nsapp",
        "set_checked",
        "set_enabled",
        "set_icon",
        "set_text",
        "text"}},
      {"opener", {"open_url", "reveal_item_in_dir"}},
      {"path",
       {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve", "resolve_directory",
        "resolve_external_bin"}},
      {"process", {"exit", "restart"}},
      {"resources", {"close"}},
      {"tray",
       {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template", "set_icon_templated",
        "set_icon_with_as_template", "set_menu", "set_native_icon", "set_show_menu_on_left_click",
        "set_show_menu_on_right_click", "set_temp_dir_path", "set_title", "set_tooltip", "set_visible", "show_menu"}},
      {"updater", {"check", "download", "download_and_install", "install"}},
      {"webview", {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
      {"window",
       {"activity_name",
        "available_monitors",
        "close",
        "current_monitor",
        "cursor_position",
        "destroy",
        "get_all_windows",
        "inner_position",
        "inner_size",
        "internal_toggle_maximize",
        "is_always_on_top",
        "is_closable",
        "is_decorated",
        "is_enabled",
        "is_focused",
        "is_fullscreen",
        "is_maximizable",
        "is_maximized",
        "is_minimizable",
        "is_minimized",
        "is_resizable",
        "is_visible",
        "minimize",
        "monitor_from_point",
        "outer_position",
        "outer_size",
        "primary_monitor",
        "scale_factor",
        "scene_identifier",
        "set_always_on_top",
        "set_focus",
        "set_size",
        "set_title",
        "start_dragging",
        "theme",
        "title"}},
  };
  return kGrants;
}

// Returns a fresh ordered set on each call. For example, area window with command set_size gives
// plugin:window|set_size. A name repeated within one area would appear only once.
inline std::set<std::string> expected_granted_commands() {
  std::set<std::string> all;
  for (const AreaCommands& grant : expected_grants())
    for (const std::string& command : grant.commands) all.insert("plugin:" + grant.area + "|" + command);
  return all;
}

}  // namespace quillet::testing
