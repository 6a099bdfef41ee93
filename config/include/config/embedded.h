#pragma once

#include "host/app_context.h"

namespace quillet {

// Generated at build time from the web build output and the application icon.
host::AssetTable embedded_assets();
host::Icon embedded_window_icon();

}  // namespace quillet
