// Paths from outside: file URLs, the percent-encoded "x-path" header, the ".quillet" extension test.
#include <cstdint>
#include <string>
#include <string_view>

#include "files/file_url.h"
#include "files/note_extension.h"
#include "fuzz_check.h"
#include "host/text.h"

namespace {

bool is_utf8(std::string_view text) { return host::utf8_lossy(text) == text; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto path = quillet::file_url_path(text)) {
    FUZZ_CHECK(is_utf8(*path));
    FUZZ_CHECK(!path->empty() && path->front() == '/');
  }
  std::string decoded = host::percent_decode(text);
  FUZZ_CHECK(decoded.size() <= text.size());
  FUZZ_CHECK(is_utf8(host::utf8_lossy(decoded)));
  // Lower-casing ASCII never changes whether a name ends in the extension.
  FUZZ_CHECK(quillet::has_note_extension(text) == quillet::has_note_extension(host::lower_ascii(text)));
  return 0;
}
