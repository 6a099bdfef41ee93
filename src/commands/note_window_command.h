#pragma once

#include "host/command.h"

namespace quillet {

// The open_note_window command: reads `id`, `alwaysOnTop`, `geo` and `collapsed` in that order.
host::CommandReply open_note_window_command(host::CommandRequest& request);

}  // namespace quillet
