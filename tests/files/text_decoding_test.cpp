/*
 * Checks file_url_path, which turns a local file URL into a path, and has_note_extension, which
 * tests a path for the note extension, each against a table of inputs and expected outputs.
 */
#include <gtest/gtest.h>

#include "files/file_url.h"
#include "files/note_extension.h"

namespace quillet {
namespace {

const std::string kFffd = "\xEF\xBF\xBD";

TEST(FileUrlTest, LocalPathsOnly) {
  // Query and fragment are cut off, and escapes decode once, with invalid UTF-8 becoming U+FFFD.
  // The host must be empty or localhost in any letter case, with user info ignored. A path
  // starting with a slash must follow.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"file:///Users/a/b%20c.quillet", "/Users/a/b c.quillet"},
      {"file://localhost/tmp/x.quillet", "/tmp/x.quillet"},
      {"file:/tmp/x.quillet", "/tmp/x.quillet"},
      {"file:///tmp/x.quillet?q=1#frag", "/tmp/x.quillet"},
      {"file:///tmp/%zz.quillet", "/tmp/%zz.quillet"},
      {"file:///tmp/%FF.quillet", "/tmp/" + kFffd + ".quillet"},
      {"other:///tmp/x.quillet", "/tmp/x.quillet"},  // the scheme is not examined
      {"file://example/tmp/x.quillet", std::nullopt},
      {"file://127.0.0.1/tmp/x.quillet", std::nullopt},
      {"file://[::1]/tmp/x.quillet", std::nullopt},
      {"file://LOCALHOST/tmp/x.quillet", "/tmp/x.quillet"},
      {"file://user@localhost/tmp/x.quillet", "/tmp/x.quillet"},
      {"file://localhost.example/tmp/x.quillet", std::nullopt},
      {"mailto:a@b.c", std::nullopt},
      {"file:tmp/x.quillet", std::nullopt},
      {"/tmp/x.quillet", std::nullopt},  // no scheme: not a URL
      {"file://localhost", std::nullopt},
  };
  for (const auto& [url, path] : cases) EXPECT_EQ(file_url_path(url), path) << url;
}

TEST(NoteExtensionTest, UnicodeLowerCaseOfThePath) {
  // The comparison is made after full Unicode lower-casing, so é and mixed case pass, while the
  // last two cases show that look-alike letters do not.
  const std::pair<std::string, bool> cases[] = {
      {"/Users/a/Notes.QUILLET", true},
      {"/Users/a/n.quillet", true},
      {"/Users/a/né.QuiLLet", true},
      {".quillet", true},
      {"/Users/a/n.quillet.bak", false},
      {"/Users/a/n.quille", false},
      {"/Users/a/nquillet", false},
      {"quillet", false},
      {"", false},
      // U+0130 lower-cases to "i" + U+0307, so the text then ends in "i\u0307llet".
      {"/x.qu\xC4\xB0llet", false},
      // Fullwidth letters lower-case to fullwidth letters, never to ASCII.
      {"/x.\xEF\xBC\xB1UILLET", false},
  };
  for (const auto& [path, passes] : cases) EXPECT_EQ(has_note_extension(path), passes) << path;
}

}  // namespace
}  // namespace quillet
