#pragma once

#include <glib.h>

#include "host/keychain.h"

namespace host::secret {

// Sorts a libsecret or D-Bus failure into "cannot reach the store" and everything else.
KeychainError keychain_error(GError& error);

}  // namespace host::secret
