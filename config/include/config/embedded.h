#pragma once

#include <span>

#include "host/app_context.h"

namespace quillet {

// Generated at build time from the web build output and the application icon.
host::AssetTable embedded_assets();
host::Icon embedded_window_icon();
// The same icon in the other sizes the build carries.
std::span<const host::Icon> embedded_other_window_icons();

}  // namespace quillet
