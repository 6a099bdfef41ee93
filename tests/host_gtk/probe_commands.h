#pragma once

#include "host/command.h"

namespace probe {

// The probe's own commands: echo, echo_bytes, fail, emit, touch, touched, resize.
bool handle_command(host::CommandRequest& request);

}  // namespace probe
