#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "host/window.h"

namespace host {

// One embedded web file: its key (a path beginning with "/") and one complete Brotli stream.
struct AssetEntry {
  std::string_view key;
  std::span<const std::uint8_t> brotli;
};

using AssetTable = std::span<const AssetEntry>;

// The origin under which the embedded assets are served to every web view.
inline constexpr std::string_view APP_ORIGIN = "quillet://localhost";

struct PackageInfo {
  std::string name;
  std::uint32_t major = 0, minor = 0, patch = 0;
  std::string authors;
  std::string description;
  std::string crate_name;  // the native package identifier
};

struct Identity {
  std::string product_name;
  std::string main_binary_name;
  std::string version;
  std::string identifier;
};

// A window the host creates from the configuration when the run loop is ready.
struct WindowConfig {
  std::string label;
  std::string url;  // app-relative address under APP_ORIGIN
  WindowOptions options;
  bool create = true;
  bool zoom_hotkeys_enabled = false;
};

struct UpdaterSettings {
  std::vector<std::string> endpoints;
  std::string pubkey;  // base64 of a whole minisign public-key file
  std::string windows_install_mode;
  std::string ca_file;  // PEM certificates trusted for the feed and packages; empty: the system's
  std::string target = "linux";
  std::string arch = "x86_64";
};

// The opener command whose addresses the capability set's URL scope limits.
inline constexpr std::string_view OPEN_URL_COMMAND = "plugin:opener|open_url";

// Which framework commands ("plugin:<area>|<command>") pages under APP_ORIGIN may call, and from
// which windows.
struct CapabilitySet {
  std::vector<std::string> window_patterns;  // "*" matches any run of characters
  std::set<std::string, std::less<>> granted;
  // Every command the permission definitions name, granted or not.
  std::set<std::string, std::less<>> defined;
  // Scope of the opener's open_url: patterns where "*" matches any run of characters.
  std::vector<std::string> opener_url_scope;

  bool window_matches(std::string_view label) const;
  bool allows(std::string_view window_label, std::string_view command) const;
  // As above, for a page of that origin: only the app's own pages get anything.
  bool allows(std::string_view window_label, std::string_view origin, std::string_view command) const;
  bool defines(std::string_view command) const;
  bool url_in_opener_scope(std::string_view url) const;
  // Whether that window's page of that origin may have the opener open `url`.
  bool may_open_url(std::string_view window_label, std::string_view origin, std::string_view url) const;
};

struct Icon {
  std::uint32_t width = 0, height = 0;
  std::span<const std::uint8_t> rgba;
};

// The whole configuration of the application, built once before the application is built.
struct AppContext {
  Identity identity;
  std::vector<WindowConfig> windows;
  UpdaterSettings updater;
  CapabilitySet capabilities;
  AssetTable assets;
  PackageInfo package;
  Icon default_window_icon;
  // The same icon in other sizes, for window managers and docks that show it smaller or larger.
  std::vector<Icon> other_window_icons;
};

// "*" in the pattern matches any run of characters; everything else matches itself.
bool glob_match(std::string_view pattern, std::string_view text);

}  // namespace host
