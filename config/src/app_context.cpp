/*
 * Builds the app's fixed configuration in one pass: identity and package version from the patch
 * setting, a single board window, the updater's feed address and verification key, the resolved
 * capability set, and the embedded assets and icons. make_app_context returns exactly this, and
 * building it throws when the capability names an unknown permission.
 */
#include "config/app_context.h"

#include <string>

#include "config/capabilities.h"
#include "config/embedded.h"
#include "config/settings.h"

namespace quillet {

host::AppContext build_app_context() {
  host::AppContext context;

  context.identity.product_name = "Quillet";
  context.identity.main_binary_name = "Quillet";
  // With patch 4 this gives "0.1.4", matching the package's major, minor and patch fields set
  // below.
  context.identity.version = "0.1." + std::to_string(settings::kPatchVersion);
  context.identity.identifier = "com.quillet.app";

  context.package.name = context.identity.product_name;
  context.package.major = 0;
  context.package.minor = 1;
  context.package.patch = settings::kPatchVersion;
  context.package.authors = "Corvanta LLC";
  context.package.description = "Quillet, a cross-platform sticky notes app";
  context.package.crate_name = "quillet";

  host::WindowConfig board;
  board.label = "main";
  board.url = "index.html";
  board.options.title = context.identity.product_name;
  board.options.width = 960;
  board.options.height = 680;
  board.options.min_width = 520;
  board.options.min_height = 400;
  // Host defaults the board relies on: created and shown with focus at start, an ordinary
  // resizable framed window, not pinned, no zoom keys.
  board.create = true;
  board.options.visible = true;
  board.options.focus = true;
  board.options.resizable = true;
  board.options.decorations = true;
  board.options.always_on_top = false;
  board.zoom_hotkeys_enabled = false;
  context.windows.push_back(std::move(board));

  // No placeholder in the address: every version asks the same feed.
  context.updater.endpoints = {std::string("https://") + settings::kUpdateHost + settings::kUpdateFeedPath};
  context.updater.pubkey = settings::kUpdaterPubkey;
  context.updater.windows_install_mode = "passive";
  context.updater.ca_file = settings::kUpdaterCaFile;
  // Target and architecture are fixed values, not taken from the machine running the build.
  context.updater.target = "linux";
  context.updater.arch = "x86_64";

  // Throws std::logic_error when any permission identifier in the capability does not resolve.
  context.capabilities = app_capabilities();
  context.assets = embedded_assets();
  context.default_window_icon = embedded_window_icon();
  std::span<const host::Icon> others = embedded_other_window_icons();
  // The icons are copied into the context's own vector rather than kept as a view.
  context.other_window_icons.assign(others.begin(), others.end());
  return context;
}

host::AppContext make_app_context() { return build_app_context(); }

}  // namespace quillet
