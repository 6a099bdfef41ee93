/*
 * Tests the JSON layer in host/json.h, which parses into rapidjson documents. It checks that
 * numbers beyond a double are refused, that integers are kept apart from doubles and wider ones
 * kept digit for digit, and that trailing data is refused. It also covers the strict parser's
 * surrogate and depth checks, and a writer that escapes control characters and fails rather than
 * emit partial text. Errors are read from HasParseError after each parse_json or parse_json_strict
 * call.
 */
#include "host/json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

struct ParsedNumber {
  const char* text;
  bool valid;
  double value;  // the one element of the array, when valid
};

TEST(ParseJson, ReadsNumbersExactlyAndRefusesThoseBeyondADouble) {
  const std::string digits59(59, '1');
  // Values that underflow, such as 1e-400, parse as zero, while values that overflow are refused
  // rather than turned into infinity.
  const ParsedNumber cases[] = {
      {"[0e46]", true, 0.0},
      {"[1844674407370955161.592]", true, 1844674407370955161.592},
      {"[2.5]", true, 2.5},
      {"[0.1]", true, 0.1},
      {"[1.7976931348623157e308]", true, 1.7976931348623157e308},
      {"[5e-324]", true, 5e-324},
      {"[1e-400]", true, 0.0},
      {"[2e308]", false, 0},
      {"[-1e999]", false, 0},
  };
  for (const ParsedNumber& c : cases) {
    host::JsonDocument document;
    host::parse_json(document, c.text, std::strlen(c.text));
    ASSERT_EQ(!document.HasParseError(), c.valid) << c.text;
    if (c.valid) {
      EXPECT_EQ(document[0].GetDouble(), c.value) << c.text;
    }
  }
  // The exponent alone is in range; it is the long mantissa that pushes the value past a double,
  // and that must still be refused.
  std::string long_mantissa = "[" + digits59 + "1e308]";
  host::JsonDocument document;
  host::parse_json(document, long_mantissa.data(), long_mantissa.size());
  EXPECT_TRUE(document.HasParseError()) << "1.1e367 is beyond a double";
  // After 300 zeros past the point come 59 digits; the long mantissa must still round to what
  // std::stod gives for the same digits.
  std::string small = "[0." + std::string(300, '0') + digits59 + "]";
  host::parse_json(document, small.data(), small.size());
  ASSERT_FALSE(document.HasParseError());
  EXPECT_EQ(document[0].GetDouble(), std::stod("0." + std::string(300, '0') + digits59));
}

TEST(ParseJson, KeepsIntegersApartFromDoubles) {
  // Non-negative integers that fit 32 bits read as Uint and negatives as Int, while 1.0 stays a
  // double even though its value is whole.
  const char* text = R"([1, -2, 4294967296, -9223372036854775808, 18446744073709551615, 18446744073709551616, 1.0])";
  host::JsonDocument document;
  host::parse_json(document, text, std::strlen(text));
  ASSERT_FALSE(document.HasParseError());
  EXPECT_TRUE(document[0].IsUint());
  EXPECT_TRUE(document[1].IsInt());
  EXPECT_TRUE(document[2].IsUint64() && !document[2].IsUint());
  EXPECT_EQ(document[3].GetInt64(), std::numeric_limits<std::int64_t>::min());
  EXPECT_EQ(document[4].GetUint64(), std::numeric_limits<std::uint64_t>::max());
  // 18446744073709551616 is 2 to the 64th and does not fit 64 bits, so it is neither a number nor
  // ordinary text.
  EXPECT_FALSE(document[5].IsNumber() || host::json_is_text(document[5])) << "wider than 64 bits: kept as its text";
  EXPECT_TRUE(document[6].IsDouble());
}

TEST(ParseJson, IntegersWiderThan64BitsWriteBackDigitForDigit) {
  const std::string digits301 = "-9" + std::string(300, '0');
  // Every number lies outside 64 bits, including 18446744073709552000, the digits a double would
  // print near 2 to the 64th, and each must come back unchanged.
  for (std::string number : {"100000000000000000000", "18446744073709552000", "18446744073709551616",
                             "-9223372036854775809", digits301.c_str()}) {
    std::string text = R"({"n":[)" + number + R"(]})";
    // Both parsers, and a deep copy made with CopyFrom, must write the digits back exactly.
    for (bool strict : {false, true}) {
      host::JsonDocument document;
      if (strict) {
        // The last argument is a nesting limit; 2 covers the object and the array inside it.
        host::parse_json_strict(document, text.data(), text.size(), 2);
      } else {
        host::parse_json(document, text.data(), text.size());
      }
      ASSERT_FALSE(document.HasParseError()) << number;
      EXPECT_EQ(host::json_number_text(document["n"][0]), number);
      EXPECT_EQ(host::to_json(document).value(), text);
      host::JsonDocument copy;
      copy.CopyFrom(document, copy.GetAllocator());
      EXPECT_EQ(host::to_json(copy).value(), text);
    }
  }
  // No text passes for a number: a string may not start with the byte that marks one.
  const std::string mark(1, host::NUMBER_TEXT_MARK);
  for (std::string text : {"[\"" + mark + "1\"]", "{\"" + mark + "1\": 1}"}) {
    host::JsonDocument document;
    host::parse_json(document, text.data(), text.size());
    EXPECT_TRUE(document.HasParseError()) << text;
  }
}

TEST(ParseJson, RefusesAnythingAfterTheValue) {
  using namespace std::string_literals;
  // Each text holds a complete value followed by a NUL byte, another value or other text. The s
  // suffix keeps embedded NULs inside the string.
  const std::string refused[] = {
      "{\"id\":\"nul-tail\"}\0garbage"s, "{}\0"s, "1 \0"s, "[] []"s, "\"a\" x"s, "null\0null"s};
  for (const std::string& text : refused) {
    host::JsonDocument document;
    host::parse_json(document, text.data(), text.size());
    EXPECT_TRUE(document.HasParseError()) << text;
    // The strict parser must refuse the same tails.
    host::parse_json_strict(document, text.data(), text.size(), 3);
    EXPECT_TRUE(document.HasParseError()) << text;
  }
  // Whitespace on both sides of the value is allowed.
  const std::string spaced = " {\"a\": 1} \t\r\n";
  host::JsonDocument document;
  host::parse_json(document, spaced.data(), spaced.size());
  EXPECT_FALSE(document.HasParseError());
}

TEST(ParseJsonStrict, RefusesHalfASurrogatePairAndNestingBeyondTheLimit) {
  host::JsonDocument document;
  // A lone low surrogate, whether in a value or a key, and a high surrogate with nothing after it
  // are refused; a high surrogate followed by a low one passes.
  for (std::string text : {R"(["\udc00"])", R"({"\udfff": 1})", R"(["\ud800"])"}) {
    host::parse_json_strict(document, text.data(), text.size(), 3);
    EXPECT_TRUE(document.HasParseError()) << text;
  }
  std::string pair = R"(["\ud83d\ude00"])";
  host::parse_json_strict(document, pair.data(), pair.size(), 3);
  EXPECT_FALSE(document.HasParseError());
  // Three nested arrays pass with a limit of 3 and fail with 2, so a limit of n allows n levels.
  std::string deep = std::string(3, '[') + std::string(3, ']');
  host::parse_json_strict(document, deep.data(), deep.size(), 3);
  EXPECT_FALSE(document.HasParseError());
  host::parse_json_strict(document, deep.data(), deep.size(), 2);
  EXPECT_TRUE(document.HasParseError());
}

TEST(JsonWriter, EscapesEveryControlCharacter) {
  // Each control byte is embedded mid-string. Neither json_string nor to_json on a string value
  // may leave any byte below 0x20 in its output.
  for (int c = 0; c < 0x20; ++c) {
    std::string text = "abcdefghijklmnopq" + std::string(1, static_cast<char>(c)) + std::string(40, 'a');
    for (const std::string& written : {host::json_string(text), [&] {
                                         host::JsonDocument value;
                                         value.SetString(text.data(), static_cast<rapidjson::SizeType>(text.size()),
                                                         value.GetAllocator());
                                         return host::to_json(value).value();
                                       }()}) {
      for (char w : written) EXPECT_GE(static_cast<unsigned char>(w), 0x20) << "control " << c;
    }
  }
}

TEST(JsonWriter, FailsRatherThanCuttingTheText) {
  host::JsonDocument array(rapidjson::kArrayType);
  array.PushBack(host::JsonValue(1), array.GetAllocator());
  array.PushBack(host::JsonValue(std::numeric_limits<double>::infinity()), array.GetAllocator());
  // Infinity has no JSON form, so to_json returns a failed Result rather than text that stops
  // early.
  EXPECT_FALSE(host::to_json(array));
  host::JsonDocument doubles(rapidjson::kArrayType);
  // Negative zero and the smallest and largest doubles must survive a write and read-back bit for
  // bit. memcmp checks this because -0.0 == 0.0 would hide a lost sign.
  for (double d : {0.1, -0.0, 5e-324, 1.7976931348623157e308, 123456.789e-10})
    doubles.PushBack(host::JsonValue(d), doubles.GetAllocator());
  host::Result<std::string> text = host::to_json(doubles);
  ASSERT_TRUE(text);
  host::JsonDocument back;
  host::parse_json(back, text.value().data(), text.value().size());
  ASSERT_FALSE(back.HasParseError());
  for (rapidjson::SizeType i = 0; i < doubles.Size(); ++i) {
    double a = doubles[i].GetDouble(), b = back[i].GetDouble();
    EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0) << text.value();
  }
}

}  // namespace
