#pragma once

#include <optional>
#include <string>

#include "host/command.h"
#include "host/host_handle.h"
#include "host/result.h"
#include "host/window.h"
#include "lib/geo.h"

namespace quillet {

inline constexpr const char* NOTE_WINDOW_TITLE = "Quillet note";

// The label of the window that shows the note with this id.
std::string note_window_label(const std::string& id);

// A new note window's options; one placed from saved geometry starts hidden.
host::WindowOptions note_window_options(bool always_on_top, bool placed);

// Shows the note in its own window: an open one is only brought forward, a new one is built and,
// given `geo`, sized and placed before it is first shown.
host::Result<void> open_note_window(const host::HostHandle& handle, const std::string& id,
                                    std::optional<bool> always_on_top, std::optional<Geo> geo);

// The command: reads `id`, `alwaysOnTop` and `geo` in that order.
host::CommandReply open_note_window_command(host::CommandRequest& request);

}  // namespace quillet
