#include "config/capabilities.h"

#include <cstdio>
#include <stdexcept>

#include "config/permissions.h"

namespace quillet {

const CapabilityDeclaration& app_capability() {
  // The board window and every note window alike.
  static const CapabilityDeclaration kApp = {
      .windows = {"main", "note-*"},
      .permissions =
          {
              "core:default",
              // What a note window does to itself beyond the read-only window queries.
              "core:window:allow-close",
              "core:window:allow-destroy",
              "core:window:allow-minimize",
              "core:window:allow-set-always-on-top",
              "core:window:allow-set-focus",
              "core:window:allow-set-size",
              "core:window:allow-set-title",
              "core:window:allow-start-dragging",
              // The file panels, but no message boxes.
              "dialog:allow-open",
              "dialog:allow-save",
              "opener:default",
              "process:default",
              "updater:default",
          },
  };
  return kApp;
}

host::CapabilitySet app_capabilities() {
  host::Result<host::CapabilitySet> resolved = resolve_capability(app_capability());
  if (!resolved) {
    std::fprintf(stderr, "the app capability does not resolve: %s\n", resolved.error().c_str());
    throw std::logic_error(resolved.error());
  }
  return std::move(resolved).value();
}

}  // namespace quillet
