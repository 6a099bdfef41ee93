#include "host/json.h"

#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>

namespace host {

namespace {

// The library converts numbers itself with code that misreads some texts (zero mantissas with
// large exponents, long integer parts, many digits); it hands the number text over instead.
constexpr unsigned kParseFlags = rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseIterativeFlag;

// Whether a number text the library called out of range is too large (else too small, so zero).
bool beyond_largest(std::string_view number) {
  std::size_t exponent_at = number.find_first_of("eE");
  std::string_view mantissa = number.substr(0, exponent_at);
  long long exponent = 0;
  if (exponent_at != std::string_view::npos) {
    std::string_view digits = number.substr(exponent_at + 1);
    bool negative = !digits.empty() && digits.front() == '-';
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) digits.remove_prefix(1);
    digits = digits.substr(std::min(digits.find_first_not_of('0'), digits.size()));
    // Any exponent beyond a few thousand decides the matter on its own.
    exponent = digits.size() > 6 ? 10'000'000 : 0;
    if (digits.size() <= 6) std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
    if (negative) exponent = -exponent;
  }
  // Decimal position of the first non-zero digit, relative to the units digit.
  std::size_t point = mantissa.find('.');
  std::string_view whole = mantissa.substr(0, point);
  if (!whole.empty() && whole.front() == '-') whole.remove_prefix(1);
  long long first_digit;
  if (whole.find_first_not_of('0') != std::string_view::npos) {
    first_digit = static_cast<long long>(whole.size() - whole.find_first_not_of('0'));
  } else {
    std::string_view fraction = point == std::string_view::npos ? std::string_view() : mantissa.substr(point + 1);
    first_digit = -static_cast<long long>(std::min(fraction.find_first_not_of('0'), fraction.size()));
  }
  return first_digit + exponent > 0;
}

// Builds the document from the reader's events: numbers from their text; when strict, strings
// checked for surrogate code points and nesting counted. An integer too wide for 64 bits keeps its
// text: as a double it would be written back as other digits.
class CheckedHandler {
 public:
  CheckedHandler(JsonDocument& document, bool strict, int max_depth)
      : document_(document), strict_(strict), max_depth_(max_depth) {}

  bool Null() { return document_.Null(); }
  bool Bool(bool b) { return document_.Bool(b); }
  bool Int(int i) { return document_.Int(i); }
  bool Uint(unsigned i) { return document_.Uint(i); }
  bool Int64(std::int64_t i) { return document_.Int64(i); }
  bool Uint64(std::uint64_t i) { return document_.Uint64(i); }
  bool Double(double d) { return document_.Double(d); }
  bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
    const char* end = text + length;
    if (std::find_if(text, end, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) == end) {
      if (*text == '-') {
        std::int64_t value = 0;
        if (std::from_chars(text, end, value).ec == std::errc()) {
          if (value >= std::numeric_limits<int>::min()) return document_.Int(static_cast<int>(value));
          return document_.Int64(value);
        }
      } else {
        std::uint64_t value = 0;
        if (std::from_chars(text, end, value).ec == std::errc()) {
          if (value <= std::numeric_limits<unsigned>::max()) return document_.Uint(static_cast<unsigned>(value));
          return document_.Uint64(value);
        }
      }
      marked_.assign(1, NUMBER_TEXT_MARK);
      marked_.append(text, length);
      return document_.String(marked_.data(), static_cast<rapidjson::SizeType>(marked_.size()), true);
    }
    double value = 0;
    auto [stop, error] = std::from_chars(text, end, value);
    if (error == std::errc::result_out_of_range) {
      // JSON has no infinity; a number too small for a double is the nearest one, zero.
      if (beyond_largest({text, length})) return false;
      value = *text == '-' ? -0.0 : 0.0;
    } else if (error != std::errc() || stop != end || !std::isfinite(value)) {
      return false;
    }
    return document_.Double(value);
  }
  bool String(const char* text, rapidjson::SizeType length, bool copy) {
    return is_text({text, length}) && document_.String(text, length, copy);
  }
  bool Key(const char* text, rapidjson::SizeType length, bool copy) {
    return is_text({text, length}) && document_.Key(text, length, copy);
  }
  bool StartObject() { return enter() && document_.StartObject(); }
  bool EndObject(rapidjson::SizeType count) {
    --depth_;
    return document_.EndObject(count);
  }
  bool StartArray() { return enter() && document_.StartArray(); }
  bool EndArray(rapidjson::SizeType count) {
    --depth_;
    return document_.EndArray(count);
  }

 private:
  bool enter() { return !strict_ || ++depth_ <= max_depth_; }
  bool is_text(std::string_view text) const {
    return (text.empty() || text.front() != NUMBER_TEXT_MARK) && (!strict_ || decoded_is_utf8(text));
  }

  JsonDocument& document_;
  bool strict_;
  int max_depth_;
  int depth_ = 0;
  std::string marked_;
};

// The writer's handler for a value: numbers kept as their text go out as the numbers they are.
class ValueWriter {
 public:
  explicit ValueWriter(JsonWriter& writer) : writer_(writer) {}

  bool Null() { return writer_.Null(); }
  bool Bool(bool b) { return writer_.Bool(b); }
  bool Int(int i) { return writer_.Int(i); }
  bool Uint(unsigned i) { return writer_.Uint(i); }
  bool Int64(std::int64_t i) { return writer_.Int64(i); }
  bool Uint64(std::uint64_t i) { return writer_.Uint64(i); }
  bool Double(double d) { return writer_.Double(d); }
  bool String(const char* text, rapidjson::SizeType length, bool copy) {
    if (length > 0 && text[0] == NUMBER_TEXT_MARK)
      return writer_.RawValue(text + 1, length - 1, rapidjson::kNumberType);
    return writer_.String(text, length, copy);
  }
  bool Key(const char* text, rapidjson::SizeType length, bool copy) { return writer_.Key(text, length, copy); }
  bool StartObject() { return writer_.StartObject(); }
  bool EndObject(rapidjson::SizeType count) { return writer_.EndObject(count); }
  bool StartArray() { return writer_.StartArray(); }
  bool EndArray(rapidjson::SizeType count) { return writer_.EndArray(count); }

 private:
  JsonWriter& writer_;
};

void parse_with(JsonDocument& document, const char* text, std::size_t length, bool strict, int max_depth) {
  bool parsed = false;
  auto parse = [&](JsonDocument& target) {
    rapidjson::MemoryStream bytes(text, length);
    rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream> stream(bytes);
    rapidjson::Reader reader;
    CheckedHandler handler(target, strict, max_depth);
    // The reader ends the text at a NUL byte, as in a C string; the body goes on to `length`.
    parsed = !reader.Parse<kParseFlags>(stream, handler).IsError() && stream.Tell() == length;
    return parsed;
  };
  // The document keeps its parse result private and only its own parse sets it: a parse of "null"
  // clears an earlier failure, one of "]" marks this one.
  document.Parse("null", 4);
  document.Populate(parse);
  if (!parsed) document.Parse("]", 1);
}

}  // namespace

void parse_json(JsonDocument& document, const char* text, std::size_t length) {
  parse_with(document, text, length, false, 0);
}

void parse_json_strict(JsonDocument& document, const char* text, std::size_t length, int max_depth) {
  parse_with(document, text, length, true, max_depth);
}

Result<std::string> to_json(const JsonValue& value) {
  rapidjson::StringBuffer buffer;
  JsonWriter writer(buffer);
  ValueWriter handler(writer);
  if (!value.Accept(handler)) return fail("the value has no JSON text (a number that is not finite?)");
  return std::string(buffer.GetString(), buffer.GetSize());
}

std::string json_string(std::string_view text) {
  // The writer takes lengths below 4 GiB; longer texts go in pieces, each written without its quotes.
  constexpr std::size_t kPiece = std::size_t{1} << 30;
  std::string literal = "\"";
  do {
    std::string_view piece = text.substr(0, kPiece);
    text.remove_prefix(piece.size());
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    writer.String(piece.data(), static_cast<rapidjson::SizeType>(piece.size()));
    literal.append(buffer.GetString() + 1, buffer.GetSize() - 2);
  } while (!text.empty());
  literal += '"';
  return literal;
}

}  // namespace host
