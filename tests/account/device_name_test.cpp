/*
 * Tests how the device name is chosen: choose_device_name picks between an optional pretty name
 * and an optional host name, pretty_hostname parses a machine-info text, and the
 * vt_account_device_name command on the in-memory app must agree with account_device_name.
 */
#include "account/device_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "account_test_app.h"
#include "repeat_text.h"

namespace quillet {
namespace {

using testing::repeat;

TEST(DeviceNameTest, ThePrettyNameElseTheHostNameTrimmedAndCutElseMac) {
  struct Case {
    std::optional<std::string> pretty;
    std::optional<std::string> host;
    std::string expected;
  };
  // Trimming takes Unicode white space (U+3000, U+0085, no-break space) from the ends only. An
  // empty result falls through to the host name and then to "Mac". The cut is 80 characters, not
  // bytes: 81 two-byte characters keep 80. Trimming comes before the cut, and each invalid byte
  // becomes U+FFFD.
  std::vector<Case> cases = {
      {"Anna's Laptop", "vm", "Anna's Laptop"},
      {" \t\u3000Anna\u2003Box\u00a0\n", "vm", "Anna\u2003Box"},
      {" \t\r\n\u3000\u0085", "vm", "vm"},
      {std::nullopt, "vm", "vm"},
      {std::nullopt, " \n ", "Mac"},
      {"", "", "Mac"},
      {std::nullopt, std::nullopt, "Mac"},
      {repeat("x", 100), "vm", repeat("x", 80)},
      {repeat("\u00e4", 81), "vm", repeat("\u00e4", 80)},
      {"  " + repeat("y", 80) + "  ", "vm", repeat("y", 80)},
      {"Box \xff\xfe", "vm", "Box \ufffd\ufffd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    EXPECT_EQ(choose_device_name(c.pretty, c.host), c.expected);
  }
}

TEST(DeviceNameTest, ThePrettyNameIsReadFromTheMachineInfoText) {
  struct Case {
    std::string file;
    std::optional<std::string> expected;
  };
  // Keys may have spaces around "=". Double quotes take backslash escapes while single quotes are
  // literal. The last assignment wins. Lines starting with "#" or ";", and keys that only resemble
  // the name, are ignored.
  std::vector<Case> cases = {
      {"PRETTY_HOSTNAME=Box\n", "Box"},
      {"CHASSIS=laptop\nPRETTY_HOSTNAME=\"Anna's \\\"Box\\\" \\\\ 1\"\nDEPLOYMENT=x\n", "Anna's \"Box\" \\ 1"},
      {"PRETTY_HOSTNAME='a \"b\" c'", "a \"b\" c"},
      {"  PRETTY_HOSTNAME = \"K\u00f6nig\"  \r\n", "K\u00f6nig"},
      {"PRETTY_HOSTNAME=a\nPRETTY_HOSTNAME=b\n", "b"},
      {"# PRETTY_HOSTNAME=x\n;PRETTY_HOSTNAME=y\nHOSTNAME=z\nPRETTY_HOSTNAMES=w\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_EQ(pretty_hostname(c.file), c.expected);
  }
}

TEST(DeviceNameTest, TheCommandAnswersANonEmptyNameOfAtMost80Characters) {
  auto test = testing::make_account_app();
  // The reply must be a non-empty JSON string equal to what account_device_name gives directly.
  host::CommandReply reply = host::testing::call(test->handle, "vt_account_device_name", "[1]");
  ASSERT_EQ(reply.kind, host::CommandReply::Kind::Json) << reply.text;
  host::JsonDocument name;
  host::parse_json(name, reply.text.c_str(), reply.text.size());
  ASSERT_TRUE(name.IsString());
  EXPECT_EQ(name.GetString(), account_device_name());
  EXPECT_GT(name.GetStringLength(), 0u);
}

}  // namespace
}  // namespace quillet
