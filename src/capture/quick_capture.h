#pragma once

#include "host/host_handle.h"
#include "host/shortcut.h"

namespace quillet {

// Command+Shift+N; on Linux the host takes the command key as Control.
inline constexpr host::Shortcut QUICK_CAPTURE_SHORTCUT =
    host::Shortcut::make(host::modifier::SUPER | host::modifier::SHIFT, host::key::KeyN);

// The global-shortcut handler: each press of the quick-capture keys stores a new empty note and
// opens its window.
void quick_capture(const host::HostHandle& handle, const host::Shortcut& shortcut, host::ShortcutEvent event);

}  // namespace quillet
