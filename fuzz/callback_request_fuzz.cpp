// The sign-in callback request: its query, its parameters and their percent-decoding.
#include <cstdint>
#include <string>
#include <string_view>

#include "account/callback_request.h"
#include "fuzz_check.h"
#include "host/text.h"

namespace {

bool is_utf8(std::string_view text) { return host::utf8_lossy(text) == text; }

void check_value(const std::optional<std::string>& value) {
  if (value) FUZZ_CHECK(is_utf8(*value));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  FUZZ_CHECK(is_utf8(quillet::decode_query_component(bytes)));
  // The listener hands over received text already made UTF-8.
  std::string request = host::utf8_lossy(bytes);
  if (auto query = quillet::callback_query(request)) {
    quillet::CallbackParams params = quillet::query_parameters(*query);
    check_value(params.code);
    check_value(params.state);
    check_value(params.error);
  }
  quillet::CallbackParams params = quillet::query_parameters(request);
  check_value(params.code);
  check_value(params.state);
  check_value(params.error);
  return 0;
}
