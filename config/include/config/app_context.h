#pragma once

#include "host/app_context.h"

namespace quillet {

// Assembles the whole built-in configuration in one straight pass.
host::AppContext build_app_context();

// What start-up calls on its context thread.
host::AppContext make_app_context();

}  // namespace quillet
