// Serving the real embedded web build: lookup plus Brotli decompression per request.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <string_view>

#include "config/embedded.h"
#include "host/assets.h"

namespace {

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// The largest entry whose key ends with the suffix; empty when there is none.
std::string largest_with_suffix(std::string_view suffix) {
  const host::AssetEntry* best = nullptr;
  for (const host::AssetEntry& entry : quillet::embedded_assets())
    if (ends_with(entry.key, suffix) && (best == nullptr || entry.brotli.size() > best->brotli.size())) best = &entry;
  return best == nullptr ? std::string() : std::string(best->key);
}

void serve(benchmark::State& state, const std::string& path) {
  if (path.empty()) {
    state.SkipWithError("no such asset in the embedded table");
    return;
  }
  host::AssetTable table = quillet::embedded_assets();
  std::int64_t bytes = 0;
  for (auto _ : state) {
    auto served = host::serve_asset(table, path);
    if (!served) {
      state.SkipWithError("serve_asset failed");
      return;
    }
    bytes += static_cast<std::int64_t>(served.value().bytes.size());
    benchmark::DoNotOptimize(served.value().bytes.data());
  }
  state.SetBytesProcessed(bytes);
  state.SetLabel(path);
}

void BM_ServeEntryPage(benchmark::State& state) { serve(state, "/index.html"); }
void BM_ServeMainBundle(benchmark::State& state) { serve(state, largest_with_suffix(".js")); }
void BM_ServeStylesheet(benchmark::State& state) { serve(state, largest_with_suffix(".css")); }

// A path not in the table walks every candidate key before falling back to the entry page.
void BM_FindMissingFallsBack(benchmark::State& state) {
  host::AssetTable table = quillet::embedded_assets();
  for (auto _ : state) {
    const host::AssetEntry* entry = host::find_asset(table, "/notes/missing-path");
    if (entry == nullptr || entry->key != "/index.html") {
      state.SkipWithError("missing path did not fall back to /index.html");
      return;
    }
    benchmark::DoNotOptimize(entry);
  }
}

BENCHMARK(BM_ServeEntryPage);
BENCHMARK(BM_ServeMainBundle);
BENCHMARK(BM_ServeStylesheet);
BENCHMARK(BM_FindMissingFallsBack);

}  // namespace
