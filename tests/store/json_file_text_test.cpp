/*
 * Tests the store's JSON text output and its file reader: the pretty form with names sorted at
 * every level, the compact sorted form, string escapes, number text that reads back as the same
 * value, output handed to a callback in pieces, and parse errors with line and column. Two helpers
 * parse input two ways, parse_page as a command's arguments arrive and parse as the store reads
 * its files, and the number tests check both.
 */
#include "store/json_file_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "store/json_file_read.h"

namespace quillet {
namespace {

// As a page's arguments arrive: numbers become integers or doubles.
host::JsonDocument parse_page(const std::string& text) {
  host::JsonDocument document;
  host::parse_json(document, text.data(), text.size());
  EXPECT_FALSE(document.HasParseError()) << text;
  return document;
}

// As the store reads its files: numbers keep their text.
host::JsonDocument parse(const std::string& text) {
  auto parsed = parse_json_text(text);
  EXPECT_TRUE(parsed.ok()) << parsed.error();
  host::JsonDocument copy;
  // CopyFrom copies into the new document's own allocator, so the result no longer depends on
  // parsed, which is destroyed on return; after a failed parse the copy is returned as
  // constructed.
  if (parsed.ok()) copy.CopyFrom(parsed.value().document(), copy.GetAllocator());
  return copy;
}

TEST(JsonFileTextTest, PrettyFormSortsEveryLevelAndKeepsEmptyContainersOnOneLine) {
  // Names sort by byte value at every depth, so "B" (0x42) comes before "a" (0x61), and the inner
  // "x" before "y".
  host::JsonDocument value = parse(R"({"b": {"z": [], "a": {}}, "a": [1, {"y": 2, "x": [true, null]}], "B": false})");
  EXPECT_EQ(pretty_json_text(value),
            "{\n"
            "  \"B\": false,\n"
            "  \"a\": [\n"
            "    1,\n"
            "    {\n"
            "      \"x\": [\n"
            "        true,\n"
            "        null\n"
            "      ],\n"
            "      \"y\": 2\n"
            "    }\n"
            "  ],\n"
            "  \"b\": {\n"
            "    \"a\": {},\n"
            "    \"z\": []\n"
            "  }\n"
            "}");
  EXPECT_EQ(sorted_compact_json(value), R"({"B":false,"a":[1,{"x":[true,null],"y":2}],"b":{"a":{},"z":[]}})");
  EXPECT_EQ(pretty_json_text(parse("[]")), "[]");
  EXPECT_EQ(pretty_json_text(parse("{}")), "{}");
}

TEST(JsonFileTextTest, NamesSortByBytesAndARepeatedNameKeepsItsLastValue) {
  // "é" (0xC3 0xA9) sorts after every ASCII name; "a" and "a\u0000" differ in length only.
  host::JsonDocument value = parse(R"({"é": 1, "z": 2, "a\u0000": 3, "a": 4, "z": 5})");
  // Only one "z" is written, holding the later value 5, and the NUL inside a name is written back
  // as an escape.
  EXPECT_EQ(sorted_compact_json(value), std::string("{\"a\":4,\"a\\u0000\":3,\"z\":5,\"é\":1}"));
}

TEST(JsonFileTextTest, StringsEscapeOnlyQuoteBackslashAndControls) {
  struct Case {
    std::string json;
    std::string written;
  };
  // Uppercase hex in an escape comes out lowercase, an escaped slash comes out bare, and non-ASCII
  // text and DEL (0x7f) come out as raw bytes.
  const Case cases[] = {
      {R"("line\nbreak")", R"("line\nbreak")"},
      {R"("\b\t\f\r")", R"("\b\t\f\r")"},
      {R"("\u0000\u001f\u001F\u0007")", R"("\u0000\u001f\u001f\u0007")"},
      {R"("say \"hi\" \\ back")", R"("say \"hi\" \\ back")"},
      {R"("a\/b/c")", R"("a/b/c")"},
      {R"("caf\u00e9 é ✓ 😀")", "\"café é ✓ 😀\""},
      {R"("\u007f")", "\"\x7f\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    host::JsonDocument value = parse(c.json);
    EXPECT_EQ(pretty_json_text(value), c.written);
    EXPECT_EQ(sorted_compact_json(value), c.written);
  }
}

TEST(JsonFileTextTest, IntegersStayIntegersAndDoublesKeepTheirValue) {
  struct Case {
    std::string json;
    std::string written;
  };
  // Cases reach the int64 and uint64 limits, need seventeen digits, keep the .0 of an integral
  // double, or use an exponent, written lowercase with no plus sign: 1.5E+21 becomes 1.5e21.
  const Case cases[] = {
      {"0", "0"},
      {"-17", "-17"},
      {"9223372036854775807", "9223372036854775807"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"18446744073709551615", "18446744073709551615"},
      {"123.45", "123.45"},
      {"0.1", "0.1"},
      {"0.30000000000000004", "0.30000000000000004"},
      {"1.0", "1.0"},
      {"100.0", "100.0"},
      {"-2.5e-8", "-2.5e-8"},
      {"1e300", "1e300"},
      {"1.5E+21", "1.5e21"},
      {"5e-324", "5e-324"},
      {"1.7976931348623157e308", "1.7976931348623157e308"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    host::JsonDocument value = parse_page(c.json);
    std::string written = pretty_json_text(value);
    EXPECT_EQ(written, c.written);
    host::JsonDocument again = parse_page(written);
    // The type is checked apart from ==, so a double written without its fraction that reads back
    // as an integer fails even if the two compare equal.
    EXPECT_EQ(again.IsDouble(), value.IsDouble());
    EXPECT_TRUE(again == value);
    // Read back from a file, a number is written with the text it had.
    EXPECT_EQ(pretty_json_text(parse(c.json)), c.json);
    EXPECT_EQ(pretty_json_text(parse(written)), written);
  }
}

TEST(JsonFileTextTest, EveryFiniteDoubleReadsBackAsItself) {
  // A fixed seed repeats the same 20000 bit patterns on each run; JSON has no text for NaN or
  // infinity, so those are skipped.
  std::mt19937_64 random(7);
  for (int i = 0; i < 20000; ++i) {
    std::uint64_t bits = random();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    if (!std::isfinite(d)) continue;
    host::JsonValue value(d);
    std::string written = pretty_json_text(value);
    host::JsonDocument again = parse_page(written);
    ASSERT_TRUE(again.IsDouble()) << written;
    double read = again.GetDouble();
    // Bytes are compared rather than using ==, so writing -0.0 as 0 would fail here.
    ASSERT_EQ(std::memcmp(&d, &read, sizeof d), 0) << written;
  }
}

TEST(JsonFileTextTest, TextHandedOutInPiecesIsTheSameText) {
  std::string json = "[";
  for (int i = 0; i < 20000; ++i)
    json += (i ? "," : "") + std::string(R"({"b": [1.5, "x\n"], "a": )") + std::to_string(i) + "}";
  json += "]";
  host::JsonDocument value = parse(json);
  std::string pieces;
  int count = 0;
  std::string rest = "head ";
  // With a callback the writer passes pieces out as it goes and leaves the unsent tail in rest, so
  // the pieces followed by rest must equal the text appended in one call, "head " included.
  append_pretty_json(rest, value, 2, [&](std::string_view piece) {
    pieces += piece;
    ++count;
  });
  std::string whole = "head ";
  append_pretty_json(whole, value, 2);
  EXPECT_GT(count, 1);
  EXPECT_EQ(pieces + rest, whole);
}

TEST(JsonFileTextTest, ParseErrorsGiveTheMessageLineAndColumn) {
  struct Case {
    std::string text;
    std::string error;
  };
  // Columns count bytes from one: after the 13-byte document, a space then 5 puts the 5 at column
  // 15, a NUL right after it is at 14, and a NUL inside a string is reported at its own column 9.
  const Case cases[] = {
      {"", "The document is empty at line 1 column 1"},
      {"{\n  \"notes\": [1,\n  2 x", "Missing a comma or ']' after an array element at line 3 column 5"},
      {"{\"notes\": []} 5", "The document root must not be followed by other values at line 1 column 15"},
      {std::string("{\"notes\": []}\0", 14),
       "The document root must not be followed by other values at line 1 column 14"},
      {std::string("{\"a\": \"x\0\"}", 11), "Missing a closing quotation mark in string at line 1 column 9"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto parsed = parse_json_text(c.text);
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error(), c.error);
  }
}

}  // namespace
}  // namespace quillet
