/*
 * Checks the application context built at start-up: the identity and package fields, the single
 * board window, the updater settings, and the capability grant with its opener URL scope. Both
 * build_app_context and make_app_context are used, and each test reads only the part it needs.
 * base64_decode is a small local decoder. It opens the updater's public key text and then the key
 * line inside it.
 */
#include "config/app_context.h"

#include <gtest/gtest.h>

#include <map>

namespace quillet {
namespace {

std::string base64_decode(std::string_view text) {
  constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // value accumulates the incoming bits, and bits counts how many of them are not yet emitted.
  unsigned bits = 0, value = 0;
  for (char c : text) {
    // Padding ends the input, and anything after it is ignored.
    if (c == '=') break;
    std::size_t index = kAlphabet.find(c);
    // A character outside the alphabet turns the whole result into this marker, so the later
    // checks fail visibly.
    if (index == std::string_view::npos) return "<not base64>";
    value = (value << 6) | static_cast<unsigned>(index);
    bits += 6;
    // Each character adds six bits. After two characters twelve bits are held, the top eight are
    // emitted and four carry over, so every four characters give three bytes.
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((value >> bits) & 0xFF));
    }
  }
  return out;
}

TEST(AppContextTest, IdentityAndPackage) {
  host::AppContext context = build_app_context();
  EXPECT_EQ(context.identity.product_name, "Quillet");
  EXPECT_EQ(context.identity.main_binary_name, "Quillet");
  EXPECT_EQ(context.identity.version, "0.1.4");
  EXPECT_EQ(context.identity.identifier, "com.quillet.app");
  EXPECT_EQ(context.package.name, "Quillet");
  // The package's version numbers must agree with the version string above.
  EXPECT_EQ((std::tuple{context.package.major, context.package.minor, context.package.patch}),
            (std::tuple{0u, 1u, 4u}));
  EXPECT_EQ(context.package.authors, "Corvanta LLC");
  EXPECT_EQ(context.package.description, "Quillet, a cross-platform sticky notes app");
  EXPECT_EQ(context.package.crate_name, "quillet");
  EXPECT_EQ(context.default_window_icon.width, 32u);
  EXPECT_EQ(context.default_window_icon.height, 32u);
  // 32 * 32 pixels of 4 bytes each gives 4096 bytes.
  EXPECT_EQ(context.default_window_icon.rgba.size(), 4096u);
}

TEST(AppContextTest, TheOneBoardWindow) {
  host::AppContext context = make_app_context();
  ASSERT_EQ(context.windows.size(), 1u);
  const host::WindowConfig& board = context.windows[0];
  EXPECT_EQ(board.label, "main");
  EXPECT_EQ(board.url, "index.html");
  const host::WindowOptions& options = board.options;
  EXPECT_EQ(options.title, "Quillet");
  EXPECT_EQ(options.width, 960);
  EXPECT_EQ(options.height, 680);
  EXPECT_EQ(options.min_width, 520);
  EXPECT_EQ(options.min_height, 400);
  EXPECT_EQ(options.max_width, std::nullopt);
  EXPECT_EQ(options.max_height, std::nullopt);
  // All five flags are joined in one check, so a failure here does not say which flag was false.
  EXPECT_TRUE(board.create && options.visible && options.focus && options.resizable && options.decorations);
  EXPECT_FALSE(options.always_on_top || board.zoom_hotkeys_enabled);
}

TEST(AppContextTest, UpdaterAsksOneFixedHttpsFeedAndCarriesAMinisignKey) {
  host::UpdaterSettings updater = build_app_context().updater;
  ASSERT_EQ(updater.endpoints.size(), 1u);
  const std::string& url = updater.endpoints[0];
  EXPECT_TRUE(url.starts_with("https://")) << url;
  EXPECT_TRUE(url.ends_with("/updates/quillet/latest.json")) << url;
  std::string host = url.substr(8, url.size() - 8 - std::string("/updates/quillet/latest.json").size());
  EXPECT_FALSE(host.empty());
  EXPECT_EQ(host.find_first_of("/{}"), std::string::npos) << url;

  // 152 base64 characters hold at most 114 bytes.
  ASSERT_EQ(updater.pubkey.size(), 152u);
  std::string key_file = base64_decode(updater.pubkey);
  EXPECT_TRUE(key_file.starts_with("untrusted comment: minisign public key ")) << key_file;
  // The key line follows the first newline and must itself end in one, which is dropped before
  // decoding.
  std::string key_line = key_file.substr(key_file.find('\n') + 1);
  ASSERT_TRUE(key_line.ends_with("\n"));
  // Algorithm "Ed", an 8-byte key id and a 32-byte Ed25519 key.
  std::string key = base64_decode(key_line.substr(0, key_line.size() - 1));
  EXPECT_EQ(key.size(), 42u);
  EXPECT_TRUE(key.starts_with("Ed")) << key_line;

  EXPECT_EQ(updater.windows_install_mode, "passive");
  EXPECT_EQ(updater.target, "linux");
  EXPECT_EQ(updater.arch, "x86_64");
}

TEST(AppContextTest, CapabilitiesGrant115CommandsToTheBoardAndNoteWindows) {
  host::CapabilitySet capabilities = build_app_context().capabilities;
  // The "note-*" pattern lets every note window share the board's grant.
  EXPECT_EQ(capabilities.window_patterns, (std::vector<std::string>{"main", "note-*"}));
  EXPECT_EQ(capabilities.granted.size(), 115u);

  std::map<std::string, int> per_area;
  for (const std::string& command : capabilities.granted) {
    ASSERT_TRUE(command.starts_with("plugin:")) << command;
    // 7 skips "plugin:", so "plugin:window|set_size" counts under "window". The per-area counts
    // below add up to 115, so every granted command falls in one of these areas.
    per_area[command.substr(7, command.find('|') - 7)]++;
  }
  EXPECT_EQ(per_area, (std::map<std::string, int>{{"app", 8},
                                                  {"dialog", 2},
                                                  {"event", 4},
                                                  {"image", 5},
                                                  {"menu", 22},
                                                  {"opener", 2},
                                                  {"path", 9},
                                                  {"process", 2},
                                                  {"resources", 1},
                                                  {"tray", 16},
                                                  {"updater", 4},
                                                  {"webview", 4},
                                                  {"window", 36}}));

  for (const char* window : {"main", "note-abc", "note-"}) {
    // A sample of commands from several areas, checked for the board and for note labels,
    // including the bare "note-".
    for (const char* command :
         {"plugin:window|set_size", "plugin:window|set_always_on_top", "plugin:event|listen",
          "plugin:window|start_dragging", "plugin:updater|download_and_install", "plugin:process|restart",
          "plugin:dialog|open", "plugin:opener|open_url", "plugin:window|internal_toggle_maximize"}) {
      EXPECT_TRUE(capabilities.allows(window, command)) << window << " " << command;
    }
  }
  // These commands are refused even for the board window.
  for (const char* command : {"plugin:dialog|message", "plugin:global-shortcut|register", "plugin:opener|open_path",
                              "plugin:window|set_position", "plugin:window|show", "plugin:app|exit",
                              "plugin:webview|create_webview_window"}) {
    EXPECT_FALSE(capabilities.allows("main", command)) << command;
  }
  // An unknown label is refused, and so is one that merely contains "main".
  EXPECT_FALSE(capabilities.allows("other", "plugin:window|set_size"));
  EXPECT_FALSE(capabilities.allows("xmain", "plugin:window|set_size"));
}

TEST(AppContextTest, OpenerScope) {
  host::CapabilitySet capabilities = build_app_context().capabilities;
  // Every entry ends in "*". The cases below show that URLs starting with one of these prefixes
  // are inside the scope, while file, ftp and javascript URLs are not.
  EXPECT_EQ(capabilities.opener_url_scope, (std::vector<std::string>{"mailto:*", "tel:*", "http://*", "https://*"}));
  for (const char* url : {"https://example.com/about", "http://x", "mailto:a@b.c", "tel:123"})
    EXPECT_TRUE(capabilities.url_in_opener_scope(url)) << url;
  for (const char* url : {"file:///etc/passwd", "ftp://x", "javascript:alert(1)"})
    EXPECT_FALSE(capabilities.url_in_opener_scope(url)) << url;
}

}  // namespace
}  // namespace quillet
