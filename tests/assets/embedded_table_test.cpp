/*
 * Checks the asset table compiled into the program against the built web output on disk and
 * against the shape that output must have. The helpers read the table through
 * quillet::embedded_assets and serve_asset, the same lookup that requests use. single_key finds a
 * hashed file name by pattern, so the tests need not know the hash. The last test checks the
 * window icons built in alongside the table: one square RGBA image per size, each with a
 * transparent corner and an opaque centre.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "config/embedded.h"
#include "host/assets.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file as raw bytes, and binary mode leaves line endings untouched for the
  // byte-for-byte comparison.
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::set<std::string> table_keys() {
  std::set<std::string> keys;
  for (const host::AssetEntry& entry : quillet::embedded_assets()) keys.emplace(entry.key);
  return keys;
}

std::string served_text(std::string_view path) {
  auto served = host::serve_asset(quillet::embedded_assets(), path);
  EXPECT_TRUE(served.ok()) << served.error();
  // On a failed lookup the test is already marked failed, and "" is returned so the caller's
  // comparisons still run.
  if (!served.ok()) return {};
  return {served.value().bytes.begin(), served.value().bytes.end()};
}

// The only key of the table that matches, or "" when none or several do.
std::string single_key(const std::regex& pattern) {
  std::vector<std::string> found;
  for (const std::string& key : table_keys())
    if (std::regex_match(key, pattern)) found.push_back(key);
  return found.size() == 1 ? found.front() : "";
}

TEST(EmbeddedAssets, ServesEveryBuiltFileByteForByte) {
  const fs::path dist = QUILLET_DIST_DIR;
  std::set<std::string> files;
  for (const auto& item : fs::recursive_directory_iterator(dist)) {
    if (!item.is_regular_file()) continue;
    // A file at <dist>/assets/a.js becomes the key "/assets/a.js". generic_string uses '/' on
    // every platform.
    const std::string key = "/" + fs::relative(item.path(), dist).generic_string();
    files.insert(key);
    SCOPED_TRACE(key);
    auto served = host::serve_asset(quillet::embedded_assets(), key);
    ASSERT_TRUE(served.ok()) << served.error();
    EXPECT_EQ(served.value().key, key);
    EXPECT_EQ(served.value().content_type, host::asset_content_type(key));
    EXPECT_TRUE(served.value().bytes == read_file(item.path()));
  }
  // The two are compared as sets. The test fails for a built file the table lacks and also for a
  // table key with no file behind it.
  EXPECT_EQ(files, table_keys());
}

TEST(EmbeddedAssets, HoldsTheNineWebAssets) {
  const std::string bundle = single_key(std::regex("/assets/index-[A-Za-z0-9_-]{8}\\.js"));
  const std::string stylesheet = single_key(std::regex("/assets/index-[A-Za-z0-9_-]{8}\\.css"));
  ASSERT_FALSE(bundle.empty());
  ASSERT_FALSE(stylesheet.empty());
  for (const char* module : {"event", "window", "dpi", "dialog", "opener"})
    EXPECT_FALSE(single_key(std::regex(std::string("/assets/") + module + "-[A-Za-z0-9_-]{8}\\.js")).empty()) << module;
  // Nine is the main script and stylesheet, the five module scripts matched above, the entry page
  // and the icon.
  EXPECT_EQ(table_keys().size(), 9u);
  EXPECT_TRUE(table_keys().contains("/index.html"));
  EXPECT_TRUE(table_keys().contains("/quillet-icon.png"));

  auto main_bundle = host::serve_asset(quillet::embedded_assets(), bundle);
  ASSERT_TRUE(main_bundle.ok());
  EXPECT_EQ(main_bundle.value().content_type, "text/javascript");

  const std::string page = served_text("/index.html");
  // The page must name the exact hashed files held in the table, so a table built from other
  // output fails here.
  EXPECT_NE(page.find("<script type=\"module\" crossorigin src=\"" + bundle + "\"></script>"), std::string::npos);
  EXPECT_NE(page.find("<link rel=\"stylesheet\" crossorigin href=\"" + stylesheet + "\">"), std::string::npos);
  EXPECT_NE(page.find("<div id=\"root\"></div>"), std::string::npos);
}

TEST(EmbeddedAssets, IconIsA256PixelRgbaPng) {
  auto icon = host::serve_asset(quillet::embedded_assets(), "/quillet-icon.png");
  ASSERT_TRUE(icon.ok());
  EXPECT_EQ(icon.value().content_type, "image/png");
  const std::vector<std::uint8_t>& png = icon.value().bytes;
  // 26 bytes are needed to reach the colour type. The layout is 8 signature bytes and 4 length
  // bytes, then "IHDR" at 12, the big-endian width at 16, the height at 20, the bit depth at 24
  // and the colour type at 25.
  ASSERT_GE(png.size(), 26u);
  auto be32 = [&](std::size_t at) { return png[at] << 24 | png[at + 1] << 16 | png[at + 2] << 8 | png[at + 3]; };
  EXPECT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
  EXPECT_EQ(be32(16), 256);
  EXPECT_EQ(be32(20), 256);
  EXPECT_EQ(png[24], 8);  // bit depth
  EXPECT_EQ(png[25], 6);  // RGBA
}

TEST(EmbeddedAssets, NoteAddressIsAnsweredWithTheEntryPage) {
  // The caller strips "?note=..." before the lookup; the path alone picks the entry page.
  EXPECT_EQ(served_text("/index.html"), served_text("/no/such/page"));
  EXPECT_NE(served_text("/index.html").find("<title>Quillet</title>"), std::string::npos);
}

TEST(EmbeddedWindowIcon, Is32By32RgbaAndComesInEveryOtherSizeToo) {
  std::vector<host::Icon> icons{quillet::embedded_window_icon()};
  for (const host::Icon& other : quillet::embedded_other_window_icons()) icons.push_back(other);
  std::vector<std::uint32_t> sizes;
  for (const host::Icon& icon : icons) {
    SCOPED_TRACE(icon.width);
    sizes.push_back(icon.width);
    EXPECT_EQ(icon.height, icon.width);
    // std::size_t{icon.width} widens the value before multiplying. For width 32 this gives 32 * 32
    // * 4 = 4096 bytes.
    ASSERT_EQ(icon.rgba.size(), std::size_t{icon.width} * icon.height * 4);
    EXPECT_EQ(icon.rgba[3], 0);                                                             // transparent corner
    // This is the alpha of the pixel at row width/2 and column width*3/8. For width 32 that is
    // pixel 16 * 32 + 12 = 524, so byte 524 * 4 + 3 = 2099.
    EXPECT_EQ(icon.rgba[(icon.width / 2 * icon.width + icon.width * 3 / 8) * 4 + 3], 255);  // opaque note body
  }
  // The default icon comes first, followed by the others in the order embedded_other_window_icons
  // returns them.
  EXPECT_EQ(sizes, (std::vector<std::uint32_t>{32, 16, 24, 48, 64, 128}));
}

}  // namespace
