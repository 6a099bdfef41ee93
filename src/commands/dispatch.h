#pragma once

#include "host/command.h"

namespace quillet {

// The application's command handler. Answers a command of the app's table exactly once and
// returns true; returns false without answering for any other name (matched byte for byte).
bool dispatch_command(host::CommandRequest& request);

}  // namespace quillet
