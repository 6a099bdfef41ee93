#pragma once

#include "host/app_context.h"

namespace quillet {

// The framework commands pages may call, the windows they may call them from, and the opener's
// URL scope.
host::CapabilitySet app_capabilities();

}  // namespace quillet
