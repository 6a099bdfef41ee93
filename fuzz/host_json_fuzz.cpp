// The host's JSON parser and writer, and the app's command argument readers over what it parses.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "commands/command_args.h"
#include "fuzz_check.h"
#include "host/json.h"

namespace {

bool has_raw_control(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// A surrogate's UTF-8 form, which the strict parse lets no escape make.
bool has_surrogate_bytes(std::string_view text) {
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (static_cast<unsigned char>(text[i]) == 0xED && static_cast<unsigned char>(text[i + 1]) >= 0xA0) return true;
  return false;
}

void check_text_round_trip(std::string_view text) {
  std::string literal = host::json_string(text);
  FUZZ_CHECK(!has_raw_control(literal));
  host::JsonDocument back;
  host::parse_json(back, literal.data(), literal.size());
  // No text passes for a number kept as its text.
  if (text.starts_with(host::NUMBER_TEXT_MARK)) {
    FUZZ_CHECK(back.HasParseError());
    return;
  }
  FUZZ_CHECK(!back.HasParseError() && back.IsString());
  FUZZ_CHECK(std::string_view(back.GetString(), back.GetStringLength()) == text);
}

// Every finite double is written and read back bit for bit.
void check_double_round_trip(const std::uint8_t* data, std::size_t size) {
  if (size < sizeof(double)) return;
  double value;
  std::memcpy(&value, data, sizeof value);
  host::JsonDocument number;
  number.SetDouble(value);
  host::Result<std::string> text = host::to_json(number);
  if (!std::isfinite(value)) {
    FUZZ_CHECK(!text);
    return;
  }
  FUZZ_CHECK(text);
  host::JsonDocument back;
  host::parse_json(back, text.value().data(), text.value().size());
  FUZZ_CHECK(!back.HasParseError() && back.IsDouble());
  double read = back.GetDouble();
  FUZZ_CHECK(std::memcmp(&read, &value, sizeof value) == 0);
}

void read_arguments(const host::CommandRequest& request) {
  for (std::string_view key : {"a", "id", "geo", "x"}) {
    (void)quillet::read_text(request, key);
    (void)quillet::read_any(request, key);
    (void)quillet::read_optional_text(request, key);
    (void)quillet::read_optional_flag(request, key);
    (void)quillet::read_optional_geo(request, key);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  host::CommandRequest request;
  request.command = "fuzz";
  host::parse_json(request.json, text.data(), text.size());
  if (!request.json.HasParseError()) {
    // What was read writes back whole, escaped, and reads to the same value.
    host::Result<std::string> written = host::to_json(request.json);
    FUZZ_CHECK(written);
    FUZZ_CHECK(!has_raw_control(written.value()));
    host::JsonDocument again;
    host::parse_json(again, written.value().data(), written.value().size());
    // Compared as text: value comparison looks a repeated member name up by its first place.
    FUZZ_CHECK(!again.HasParseError() && host::to_json(again).value() == written.value());
    if (host::json_depth_within(request.json, host::MAX_JSON_DEPTH)) read_arguments(request);
    // The value is the whole text: a NUL after it, and whatever follows, makes it invalid.
    std::string tailed(text);
    tailed += '\0';
    host::JsonDocument cut;
    host::parse_json(cut, tailed.data(), tailed.size());
    FUZZ_CHECK(cut.HasParseError());
  }
  // The strict form reads the same values, minus deep nesting and halves of surrogate pairs.
  host::JsonDocument strict;
  host::parse_json_strict(strict, text.data(), text.size(), host::MAX_JSON_DEPTH);
  if (!strict.HasParseError()) {
    FUZZ_CHECK(!request.json.HasParseError() && host::to_json(strict).value() == host::to_json(request.json).value());
    FUZZ_CHECK(host::json_depth_within(strict, host::MAX_JSON_DEPTH));
    if (!has_surrogate_bytes(text)) FUZZ_CHECK(!has_surrogate_bytes(host::to_json(strict).value()));
  }
  check_text_round_trip(text);
  check_double_round_trip(data, size);
  return 0;
}
