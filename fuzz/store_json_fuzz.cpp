// The notes/layout reader and writer: what is read writes back to text that reads to the same value
// and writes the same text again.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "store/json_file_read.h"
#include "store/json_file_text.h"
#include "store/utf8_valid.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  // The reader is only given files already checked as UTF-8.
  if (!quillet::is_valid_utf8(text)) return 0;
  auto parsed = quillet::parse_json_text(text);
  if (!parsed) return 0;
  std::string pretty = quillet::pretty_json_text(parsed.value().document());
  FUZZ_CHECK(quillet::is_valid_utf8(pretty));
  auto again = quillet::parse_json_text(pretty);
  FUZZ_CHECK(again);
  FUZZ_CHECK(quillet::pretty_json_text(again.value().document()) == pretty);
  std::string compact = quillet::sorted_compact_json(parsed.value().document());
  auto from_compact = quillet::parse_json_text(compact);
  FUZZ_CHECK(from_compact);
  FUZZ_CHECK(quillet::pretty_json_text(from_compact.value().document()) == pretty);
  return 0;
}
