#pragma once

#include <memory>

#include "host/backend.h"

namespace host {

// The desktop backend: GTK 3 + WebKitGTK 4.1 under X11.
std::unique_ptr<Backend> make_gtk_backend();

}  // namespace host
