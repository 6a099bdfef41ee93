/*
 * Sorts a GError from libsecret, GIO or D-Bus into Unreachable or Failure, and keeps its message
 * as the description after removing any remote D-Bus error prefix.
 */
#include "secret_errors.h"

#include <gio/gio.h>
#include <libsecret/secret.h>

namespace host::secret {

namespace {

// I/O and spawn errors, a locked secret store, and D-Bus errors for an unknown service, no owner,
// no reply, a timeout or a disconnect count as out of reach. Anything else is a failure.
bool unreachable(const GError& error) {
  if (error.domain == G_IO_ERROR || error.domain == G_SPAWN_ERROR) return true;
  if (error.domain == SECRET_ERROR) return error.code == SECRET_ERROR_IS_LOCKED;
  if (error.domain != G_DBUS_ERROR) return false;
  switch (error.code) {
    case G_DBUS_ERROR_SERVICE_UNKNOWN:
    case G_DBUS_ERROR_NAME_HAS_NO_OWNER:
    case G_DBUS_ERROR_NO_REPLY:
    case G_DBUS_ERROR_TIMED_OUT:
    case G_DBUS_ERROR_DISCONNECTED:
      return true;
    default:
      return false;
  }
}

}  // namespace

KeychainError keychain_error(GError& error) {
  KeychainError::Kind kind = unreachable(error) ? KeychainError::Kind::Unreachable : KeychainError::Kind::Failure;
  // "GDBus.Error:<name>: " adds nothing a user can read.
  if (g_dbus_error_is_remote_error(&error)) g_dbus_error_strip_remote_error(&error);
  // A null message becomes "unknown error".
  return {kind, error.message != nullptr ? error.message : "unknown error"};
}

}  // namespace host::secret
