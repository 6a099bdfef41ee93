/*
 * Supplies a fixed set of small pages as a brotli-compressed asset table for probe tests. Pages
 * are compressed once, on the first call, into a function-local static Table. Each returned entry
 * pairs a page path with its compressed stream from that table, which lives until the program
 * ends.
 */
#include "probe_assets.h"

#include <brotli/encode.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace probe {

namespace {

// Keys are absolute paths, and each page drives one behaviour: a module script load, a drag
// region, a window command chosen by the by query value, unload steps logged through the log
// command, a beforeunload handler that never returns, and a page that closes itself.
constexpr std::pair<std::string_view, std::string_view> PAGES[] = {
    {"/index.html",
     "<!doctype html><html lang=\"en\"><head><meta charset=\"UTF-8\"><title>probe page</title>"
     "<script type=\"module\" crossorigin src=\"/assets/app.js\"></script></head>"
     "<body><div id=\"root\">probe-index</div></body></html>"},
    {"/assets/app.js", "window.__moduleLoaded = true;\n"},
    {"/drag.html",
     "<!doctype html><html><head><title>drag</title><style>body{margin:0}"
     "#bar{height:60px;background:#888}button{margin:10px;width:80px;height:40px}</style></head><body>"
     "<header id=\"bar\" data-drag-region><button id=\"inside\">x</button></header></body></html>"},
    {"/end.html",
     "<!doctype html><html><head><title>ending</title></head><body><script>"
     "hostBridge.invoke('plugin:window|' + new URLSearchParams(location.search).get('by'));</script></body></html>"},
    // Each step of its unload reaches the run-event log through a page call.
    {"/unload.html",
     "<!doctype html><html><head><title>unloading</title></head><body><script>"
     "const note = (line) => hostBridge.invoke('log', {line});"
     "window.addEventListener('beforeunload', () => note('page unloading'));"
     "window.addEventListener('load', () => note('page ready'));</script></body></html>"},
    {"/hang.html",
     "<!doctype html><html><head><title>hanging</title></head><body><script>"
     "window.addEventListener('beforeunload', () => { for (;;) {} });"
     "window.addEventListener('load', () => hostBridge.invoke('log', {line: 'page ready'}));</script></body></html>"},
    {"/close.html",
     "<!doctype html><html><head><title>closing</title></head><body>"
     "<script>window.addEventListener('load', () => window.close());</script></body></html>"},
};

std::vector<std::uint8_t> compress(std::string_view text) {
  // BrotliEncoderMaxCompressedSize bounds the output for this input. size holds the capacity on
  // entry and the written length on return, and the vector is then trimmed to that length.
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(text.size()) + 64);
  std::size_t size = out.size();
  BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, text.size(),
                        reinterpret_cast<const std::uint8_t*>(text.data()), &size, out.data());
  out.resize(size);
  return out;
}

struct Table {
  std::vector<std::vector<std::uint8_t>> streams;
  std::vector<host::AssetEntry> entries;

  // All streams are built before any entry is made, so no push into streams happens after an entry
  // has taken one of them.
  Table() {
    for (const auto& [key, text] : PAGES) streams.push_back(compress(text));
    for (std::size_t i = 0; i < std::size(PAGES); ++i) entries.push_back({PAGES[i].first, streams[i]});
  }
};

}  // namespace

host::AssetTable probe_assets() {
  // A local static is initialised once on the first call, even with concurrent callers, as the
  // language guarantees.
  static const Table table;
  return table.entries;
}

}  // namespace probe
