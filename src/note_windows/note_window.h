#pragma once

#include <optional>
#include <string>

#include "host/host_handle.h"
#include "host/result.h"
#include "host/window.h"
#include "note_windows/geo.h"

namespace quillet {

inline constexpr const char* NOTE_WINDOW_TITLE = "Quillet note";
// Logical pixels: a collapsed note's page shows its bar alone, this high.
inline constexpr double COLLAPSED_NOTE_HEIGHT = 44;

// The label of the window that shows the note with this id.
std::string note_window_label(const std::string& id);

// A new note window's options; one placed from saved geometry starts hidden, and one of a collapsed
// note is only as high as its bar.
host::WindowOptions note_window_options(bool always_on_top, bool collapsed, bool placed);

// Shows the note in its own window: an open one is only brought forward, a new one is built and,
// given `geo`, sized and placed before it is first shown.
host::Result<void> open_note_window(const host::HostHandle& handle, const std::string& id,
                                    std::optional<bool> always_on_top, std::optional<Geo> geo,
                                    std::optional<bool> collapsed);

}  // namespace quillet
