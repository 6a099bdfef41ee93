#pragma once

#include "config/permissions.h"
#include "host/app_context.h"

namespace quillet {

// The app's one capability, as permission identifiers.
const CapabilityDeclaration& app_capability();

// The app capability resolved into the framework commands pages may call, the windows they may
// call them from, and the opener's URL scope. An unknown permission ends the configuration (the
// context thread reports it) after printing which one.
host::CapabilitySet app_capabilities();

}  // namespace quillet
