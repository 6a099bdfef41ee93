/*
 * Turns a keychain error into user-facing text, prefixed by its kind; for NotUtf8 the description
 * is not used.
 */
#include "host/keychain.h"

namespace host {

std::string KeychainError::text() const {
  switch (kind) {
    case Kind::Unreachable:
      return "Couldn't access platform secure storage: " + description;
    case Kind::Failure:
      return "Platform secure storage failure: " + description;
    case Kind::NotUtf8:
      break;
  }
  return "Data is not UTF-8 encoded";
}

}  // namespace host
