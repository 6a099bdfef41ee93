#pragma once

#include "host/plugin.h"

namespace host::gtk {

// The app area: `version` answers the identity version of the running program.
void add_app_commands(FrameworkCommands& commands);

}  // namespace host::gtk
