/*
 * Serves embedded, Brotli-compressed assets from a table. find_asset resolves a request path by
 * linear search, and serve_asset decompresses the entry in chunks and labels it with a content
 * type taken from its key's extension.
 */
#include "host/assets.h"

#include <brotli/decode.h>

#include <memory>

namespace host {

namespace {

const AssetEntry* exact(AssetTable table, std::string_view key) {
  for (const AssetEntry& entry : table)
    if (entry.key == key) return &entry;
  return nullptr;
}

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

}  // namespace

const AssetEntry* find_asset(AssetTable table, std::string_view path) {
  std::string key(path);
  if (const AssetEntry* entry = exact(table, key)) return entry;
  if (const AssetEntry* entry = exact(table, key + ".html")) return entry;
  if (const AssetEntry* entry = exact(table, key + "/index.html")) return entry;
  // Any unmatched path falls back to the root page: "/about" tries "/about", "/about.html" and
  // "/about/index.html", then "/index.html". nullptr means the table has no "/index.html" either.
  return exact(table, "/index.html");
}

std::string_view asset_content_type(std::string_view key) {
  if (ends_with(key, ".html")) return "text/html";
  if (ends_with(key, ".js")) return "text/javascript";
  if (ends_with(key, ".css")) return "text/css";
  if (ends_with(key, ".png")) return "image/png";
  return "application/octet-stream";
}

Result<ServedAsset> serve_asset(AssetTable table, std::string_view path) {
  const AssetEntry* entry = find_asset(table, path);
  if (entry == nullptr) return fail("asset not found: " + std::string(path));

  std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
  if (!decoder) return fail("out of memory");

  // The type comes from the resolved key, so "/about" served from "/about.html" goes out as
  // text/html.
  ServedAsset served{std::string(entry->key), std::string(asset_content_type(entry->key)), {}};
  const std::uint8_t* next_in = entry->brotli.data();
  std::size_t avail_in = entry->brotli.size();
  std::uint8_t chunk[16384];
  for (;;) {
    std::uint8_t* next_out = chunk;
    std::size_t avail_out = sizeof chunk;
    BrotliDecoderResult result =
        BrotliDecoderDecompressStream(decoder.get(), &avail_in, &next_in, &avail_out, &next_out, nullptr);
    // Output is appended before the result is checked, since NEEDS_MORE_OUTPUT means the chunk
    // filled and more remains.
    served.bytes.insert(served.bytes.end(), chunk, next_out);
    if (result == BROTLI_DECODER_RESULT_SUCCESS) {
      // Bytes left after a complete stream, an error result or a truncated stream all fail as
      // corrupt.
      if (avail_in != 0) return fail("corrupt asset: " + served.key);
      return served;
    }
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
    return fail("corrupt asset: " + served.key);
  }
}

}  // namespace host
