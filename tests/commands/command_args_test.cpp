/*
 * Tests the argument readers that commands apply to a host::CommandRequest: read_text,
 * read_optional_text, read_optional_flag, read_any and read_optional_geo. Each reader takes the
 * request and a key. On failure it returns an error made of a prefix naming the key and command,
 * followed by a reason. json_request parses JSON for the open_note_window command so that the
 * prefix is predictable, and raw_request builds a request flagged as raw bytes. The geo table pins
 * both accepted shapes, the integer range of each field and the wording of every error.
 */
#include "commands/command_args.h"

#include <gtest/gtest.h>

namespace quillet {
namespace {

host::CommandRequest json_request(std::string_view json) {
  host::CommandRequest request;
  request.command = "open_note_window";
  // Parse is given an explicit size, so the text need not end in a null. A parse error fails the
  // test at once.
  request.json.Parse(json.data(), json.size());
  EXPECT_FALSE(request.json.HasParseError()) << json;
  return request;
}

host::CommandRequest raw_request() {
  host::CommandRequest request;
  request.command = "open_note_window";
  request.raw = true;
  // The bytes spell "{}", yet the raw flag alone makes every reader refuse them.
  request.bytes = {'{', '}'};
  return request;
}

std::string error_prefix(std::string_view key) {
  // Every error starts with this prefix, for example "invalid args `geo` for command
  // `open_note_window`: missing field `h`, expected struct Geo".
  return "invalid args `" + std::string(key) + "` for command `open_note_window`: ";
}

struct GeoCase {
  std::string json;
  std::optional<Geo> expected;
  std::string error;  // the reason, when reading fails
};

TEST(CommandArgsTest, GeoInObjectAndArrayForm) {
  // An absent key and null both give no Geo. The object form ignores extra fields such as "open",
  // and the array form is x, y, w, h in that order. x and y must fit a signed 32-bit integer and w
  // and h an unsigned one. A number written with a fraction or an exponent is refused even when
  // its value is whole, with 1e2 reported as 100.0. A short array names the 4 expected elements; a
  // long one does not.
  const GeoCase cases[] = {
      {R"({})", std::nullopt, ""},
      {R"({"geo": null})", std::nullopt, ""},
      {R"({"geo": {"x": -5, "y": 7, "w": 640, "h": 680}})", Geo{-5, 7, 640, 680}, ""},
      {R"({"geo": {"x": 1, "y": 2, "w": 3, "h": 4, "open": true}})", Geo{1, 2, 3, 4}, ""},
      {R"({"geo": [10, 20, 300, 400]})", Geo{10, 20, 300, 400}, ""},
      {R"({"geo": [-2147483648, 2147483647, 0, 4294967295]})", Geo{INT32_MIN, INT32_MAX, 0, UINT32_MAX}, ""},
      {R"({"geo": {"x": 1, "y": 2, "w": 3}})", std::nullopt, "missing field `h`, expected struct Geo"},
      {R"({"geo": [1, 2, 3]})", std::nullopt, "invalid length 3, expected struct Geo with 4 elements"},
      {R"({"geo": [1, 2, 3, 4, 5]})", std::nullopt, "invalid length 5, expected struct Geo"},
      {R"({"geo": {"x": 1.5, "y": 2, "w": 3, "h": 4}})", std::nullopt,
       "invalid value 1.5 for `x`, expected struct Geo"},
      {R"({"geo": [1, 2, 3.0, 4]})", std::nullopt, "invalid value 3.0 for `w`, expected struct Geo"},
      {R"({"geo": [1, 2, 1e2, 4]})", std::nullopt, "invalid value 100.0 for `w`, expected struct Geo"},
      {R"({"geo": [2147483648, 0, 0, 0]})", std::nullopt, "invalid value 2147483648 for `x`, expected struct Geo"},
      {R"({"geo": [0, -2147483649, 0, 0]})", std::nullopt, "invalid value -2147483649 for `y`, expected struct Geo"},
      {R"({"geo": [0, 0, -1, 0]})", std::nullopt, "invalid value -1 for `w`, expected struct Geo"},
      {R"({"geo": [0, 0, 0, 4294967296]})", std::nullopt, "invalid value 4294967296 for `h`, expected struct Geo"},
      {R"({"geo": [0, 0, "1", 0]})", std::nullopt, R"(invalid value "1" for `w`, expected struct Geo)"},
      {R"({"geo": {"x": null, "y": 0, "w": 0, "h": 0}})", std::nullopt,
       "invalid value null for `x`, expected struct Geo"},
      {R"({"geo": "10,20,30,40"})", std::nullopt, "invalid type string, expected struct Geo"},
      {R"({"geo": true})", std::nullopt, "invalid type boolean, expected struct Geo"},
  };
  for (const GeoCase& c : cases) {
    SCOPED_TRACE(c.json);
    // read_optional_geo returns a Result holding an optional, so a missing geo is a success with
    // no value rather than an error.
    host::Result<std::optional<Geo>> geo = read_optional_geo(json_request(c.json), "geo");
    if (c.error.empty()) {
      ASSERT_TRUE(geo.ok()) << geo.error();
      EXPECT_EQ(geo.value(), c.expected);
    } else {
      ASSERT_FALSE(geo.ok());
      EXPECT_EQ(geo.error(), error_prefix("geo") + c.error);
    }
  }
}

TEST(CommandArgsTest, TextKinds) {
  auto text = read_text(json_request(R"({"id": "n1", "other": 3})"), "id");
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text.value(), "n1");
  // A missing key, null, a number and a top-level array all fail. Only the prefix is checked
  // because the reasons differ.
  for (std::string json : {R"({})", R"({"id": null})", R"({"id": 5})", R"(["n1"])"}) {
    SCOPED_TRACE(json);
    auto missing = read_text(json_request(json), "id");
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().starts_with(error_prefix("id"))) << missing.error();
  }

  auto source = read_optional_text(json_request(R"({"source": "page-1"})"), "source");
  ASSERT_TRUE(source.ok());
  EXPECT_EQ(source.value(), "page-1");
  // For the optional reader, null and absence are both a success with no value, while a wrong type
  // is still an error.
  EXPECT_EQ(read_optional_text(json_request(R"({"source": null})"), "source").value(), std::nullopt);
  EXPECT_EQ(read_optional_text(json_request(R"({})"), "source").value(), std::nullopt);
  auto five = read_optional_text(json_request(R"({"source": 5})"), "source");
  ASSERT_FALSE(five.ok());
  EXPECT_EQ(five.error(), error_prefix("source") + "invalid type integer, expected a string");
}

// The host's parser keeps an integer too wide for 64 bits as its text; to every reader it is an integer.
TEST(CommandArgsTest, AnIntegerTooWideFor64BitsIsNoText) {
  host::CommandRequest request;
  request.command = "open_note_window";
  // 18446744073709551616 is 2^64, one past the largest unsigned 64-bit value. It fails the range
  // check for w instead of being read as text.
  const std::string json = R"({"id": 100000000000000000000, "geo": [0, 0, 18446744073709551616, 0]})";
  // host::parse_json is used here instead of Parse as in json_request, so the wide numbers are
  // held in that parser's form.
  host::parse_json(request.json, json.data(), json.size());
  const std::string not_text = error_prefix("id") + "invalid type integer, expected a string";
  EXPECT_EQ(read_text(request, "id").error(), not_text);
  EXPECT_EQ(read_optional_text(request, "id").error(), not_text);
  EXPECT_EQ(read_optional_geo(request, "geo").error(),
            error_prefix("geo") + "invalid value 18446744073709551616 for `w`, expected struct Geo");
}

TEST(CommandArgsTest, OptionalFlag) {
  EXPECT_EQ(read_optional_flag(json_request(R"({"alwaysOnTop": true})"), "alwaysOnTop").value(), true);
  EXPECT_EQ(read_optional_flag(json_request(R"({"alwaysOnTop": false})"), "alwaysOnTop").value(), false);
  EXPECT_EQ(read_optional_flag(json_request(R"({"alwaysOnTop": null})"), "alwaysOnTop").value(), std::nullopt);
  EXPECT_EQ(read_optional_flag(json_request(R"({})"), "alwaysOnTop").value(), std::nullopt);
  // 1 is not taken as true; only a JSON boolean is accepted.
  auto one = read_optional_flag(json_request(R"({"alwaysOnTop": 1})"), "alwaysOnTop");
  ASSERT_FALSE(one.ok());
  EXPECT_EQ(one.error(), error_prefix("alwaysOnTop") + "invalid type integer, expected a boolean");
}

TEST(CommandArgsTest, AnyValueTakesNullButNotAbsence) {
  auto note = read_any(json_request(R"({"note": {"id": "a", "n": [1, 2.5]}})"), "note");
  ASSERT_TRUE(note.ok());
  // Writing the value back keeps 1 as an integer and 2.5 as a fraction.
  EXPECT_EQ(host::to_json(note.value()).value(), R"({"id":"a","n":[1,2.5]})");
  auto null = read_any(json_request(R"({"note": null})"), "note");
  ASSERT_TRUE(null.ok());
  EXPECT_TRUE(null.value().IsNull());
  // null counts as a present value, but a missing key is an error even though any value would be
  // accepted.
  auto absent = read_any(json_request(R"({"entry": 1})"), "note");
  ASSERT_FALSE(absent.ok());
  EXPECT_EQ(absent.error(), error_prefix("note") + "missing required key");
}

TEST(CommandArgsTest, RawBytesFailEveryReaderNamingTheKey) {
  const std::string reason = "raw bytes where a JSON value was expected";
  // Each reader fails on a raw request, and the error still names the key it was asked for.
  EXPECT_EQ(read_text(raw_request(), "id").error(), error_prefix("id") + reason);
  EXPECT_EQ(read_any(raw_request(), "note").error(), error_prefix("note") + reason);
  EXPECT_EQ(read_optional_text(raw_request(), "source").error(), error_prefix("source") + reason);
  EXPECT_EQ(read_optional_flag(raw_request(), "alwaysOnTop").error(), error_prefix("alwaysOnTop") + reason);
  EXPECT_EQ(read_optional_geo(raw_request(), "geo").error(), error_prefix("geo") + reason);
}

}  // namespace
}  // namespace quillet
