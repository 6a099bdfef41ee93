#pragma once

#include <string_view>

#include "host/command.h"

namespace probe {

// The window commands pages may call, as the app grants them.
// clang-format off
inline constexpr std::string_view WINDOW_COMMANDS[] = {
    "activity_name", "available_monitors", "close", "current_monitor", "cursor_position", "destroy",
    "get_all_windows", "inner_position", "inner_size", "internal_toggle_maximize", "is_always_on_top", "is_closable",
    "is_decorated", "is_enabled", "is_focused", "is_fullscreen", "is_maximizable", "is_maximized", "is_minimizable",
    "is_minimized", "is_resizable", "is_visible", "minimize", "monitor_from_point", "outer_position", "outer_size",
    "primary_monitor", "scale_factor", "scene_identifier", "set_always_on_top", "set_focus", "set_size", "set_title",
    "start_dragging", "theme", "title",
};
// clang-format on

// The probe's own commands: echo, echo_bytes, fail, emit, touch, touched, resize, whoami, and
// open_window / window_op (a note-like window and the operations the app sends to windows).
bool handle_command(host::CommandRequest& request);

}  // namespace probe
