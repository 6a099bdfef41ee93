/*
 * Checks how serve_asset resolves a request path against an asset table whose bodies are stored
 * Brotli-compressed. LookupTable builds such a table from a list of keys, compressing "body of
 * <key>" for each one. A test can therefore tell from the returned bytes which entry was picked
 * and that it came back decompressed. The cases pin the lookup order and the content type taken
 * from the chosen key's extension.
 */
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/assets.h"

namespace {

std::vector<std::uint8_t> brotli(std::string_view text) {
  // The buffer is sized to the encoder's worst case for this input. size goes in as the buffer
  // capacity and comes back as the bytes actually written, and the resize trims to that.
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()));
  std::size_t size = out.size();
  // EXPECT_TRUE records a failed compression but does not stop the helper, so the stream is still
  // returned.
  EXPECT_TRUE(BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                    reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data()));
  out.resize(size);
  return out;
}

// A small table whose bodies name their own key.
class LookupTable {
 public:
  explicit LookupTable(std::vector<std::string> keys) : keys_(std::move(keys)) {
    for (const std::string& key : keys_) streams_.push_back(brotli("body of " + key));
    // Each key is paired with the stream at the same index. The object owns keys_ and streams_ for
    // as long as the table is used.
    for (std::size_t i = 0; i < keys_.size(); ++i) entries_.push_back({keys_[i], streams_[i]});
  }
  host::AssetTable table() const { return entries_; }

 private:
  std::vector<std::string> keys_;
  std::vector<std::vector<std::uint8_t>> streams_;
  std::vector<host::AssetEntry> entries_;
};

struct LookupCase {
  std::string path;
  std::string key;
  std::string content_type;
};

TEST(AssetLookup, TriesPathThenHtmlThenIndexThenEntryPage) {
  LookupTable table(
      {"/index.html", "/page", "/page.html", "/about.html", "/guide/index.html", "/app.js", "/style.css", "/icon.png"});
  // The order is the exact key, then the key plus ".html", then the key plus "/index.html", then
  // "/index.html" for anything else. "/page" has no extension, so its type falls back to
  // application/octet-stream.
  const LookupCase cases[] = {
      {"/page", "/page", "application/octet-stream"},  // the exact key wins over ".html"
      {"/about", "/about.html", "text/html"},
      {"/guide", "/guide/index.html", "text/html"},
      {"/index.html", "/index.html", "text/html"},  // a note address: the caller passes the path alone
      {"/", "/index.html", "text/html"},
      {"/missing/file.js", "/index.html", "text/html"},
      {"/app.js", "/app.js", "text/javascript"},
      {"/style.css", "/style.css", "text/css"},
      {"/icon.png", "/icon.png", "image/png"},
  };
  for (const LookupCase& c : cases) {
    SCOPED_TRACE(c.path);
    auto served = host::serve_asset(table.table(), c.path);
    ASSERT_TRUE(served.ok()) << served.error();
    EXPECT_EQ(served.value().key, c.key);
    EXPECT_EQ(served.value().content_type, c.content_type);
    EXPECT_EQ(std::string(served.value().bytes.begin(), served.value().bytes.end()), "body of " + c.key);
  }
}

TEST(AssetLookup, FailsWithoutAnEntryPage) {
  // Without "/index.html" there is no fallback, so an unmatched path must fail rather than return
  // some asset.
  LookupTable table({"/app.js"});
  EXPECT_FALSE(host::serve_asset(table.table(), "/missing").ok());
}

}  // namespace
