/*
 * Tests how the dialog plugin reads its open and save arguments. read_options turns the JSON body
 * into title, default path, filters, multiple and directory, or into an error naming the member
 * and the command; extension_pattern turns an extension into a glob that ignores case; start_point
 * splits a default path into the folder, file name and file to select the panel starts with. The
 * start point cases use a temporary folder holding one real file, since what exists on disk
 * decides the split.
 */
#include "dialog/dialog_options.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/test_support.h"

namespace {

using host::dialog::read_options;

// An empty json leaves the body unparsed, as when a call has no arguments.
host::CommandRequest request(const char* command, const std::string& json) {
  host::CommandRequest r;
  r.command = command;
  if (!json.empty()) r.json.Parse(json.c_str(), json.size());
  return r;
}

TEST(DialogOptions, ReadsEveryArgument) {
  // Unknown members such as other are ignored, and each extension is kept as a pattern that
  // ignores case.
  auto options = read_options(request("plugin:dialog|open", R"({"title":"Import","defaultPath":"/tmp/x",
      "filters":[{"name":"Quillet notes","extensions":["quillet","qz"]},{"name":"All","extensions":["*"]}],
      "multiple":true,"directory":false,"other":1})"));
  ASSERT_TRUE(options.ok()) << options.error();
  EXPECT_EQ(options.value().title, "Import");
  EXPECT_EQ(options.value().default_path, "/tmp/x");
  ASSERT_EQ(options.value().filters.size(), 2u);
  EXPECT_EQ(options.value().filters[0].name, "Quillet notes");
  EXPECT_EQ(options.value().filters[0].patterns,
            (std::vector<std::string>{"*.[qQ][uU][iI][lL][lL][eE][tT]", "*.[qQ][zZ]"}));
  EXPECT_EQ(options.value().filters[1].patterns, std::vector<std::string>{"*"});
  EXPECT_TRUE(options.value().multiple);
  EXPECT_FALSE(options.value().directory);

  // No body, an empty object and explicit nulls all read as no options and no filters.
  for (const char* empty : {"", "{}", R"({"title":null,"defaultPath":null,"filters":null,"multiple":null})"}) {
    auto none = read_options(request("plugin:dialog|save", empty));
    ASSERT_TRUE(none.ok()) << empty;
    EXPECT_FALSE(none.value().title || none.value().default_path || none.value().multiple) << empty;
    EXPECT_TRUE(none.value().filters.empty());
  }
}

TEST(DialogOptions, RefusesMistypedArguments) {
  const std::string filters =
      "invalid args `filters` for command `plugin:dialog|save`: expected a list of {name: string, extensions: "
      "string[]}";
  // Any malformed filter, whether the list itself, an entry without name or extensions, a
  // non-string extension or a bare string, gives the same message.
  const std::pair<const char*, std::string> cases[] = {
      {R"({"title":1})", "invalid args `title` for command `plugin:dialog|save`: expected a string"},
      {R"({"defaultPath":{}})", "invalid args `defaultPath` for command `plugin:dialog|save`: expected a string"},
      {R"({"multiple":"yes"})", "invalid args `multiple` for command `plugin:dialog|save`: expected a boolean"},
      {R"({"directory":1})", "invalid args `directory` for command `plugin:dialog|save`: expected a boolean"},
      {R"({"filters":{}})", filters},
      {R"({"filters":[{"name":"x"}]})", filters},
      {R"({"filters":[{"extensions":["a"]}]})", filters},
      {R"({"filters":[{"name":"x","extensions":[1]}]})", filters},
      {R"({"filters":["quillet"]})", filters},
  };
  for (const auto& [json, error] : cases) {
    auto options = read_options(request("plugin:dialog|save", json));
    ASSERT_FALSE(options.ok()) << json;
    EXPECT_EQ(options.error(), error);
  }
}

TEST(DialogOptions, ExtensionPatternsIgnoreCase) {
  EXPECT_EQ(host::dialog::extension_pattern("quillet"), "*.[qQ][uU][iI][lL][lL][eE][tT]");
  // A leading dot is dropped, each letter becomes a bracket of both cases, digits and inner dots
  // stay as they are, and * passes through unchanged.
  EXPECT_EQ(host::dialog::extension_pattern(".JSON"), "*.[jJ][sS][oO][nN]");
  EXPECT_EQ(host::dialog::extension_pattern("tar.gz"), "*.[tT][aA][rR].[gG][zZ]");
  EXPECT_EQ(host::dialog::extension_pattern("mp3"), "*.[mM][pP]3");
  EXPECT_EQ(host::dialog::extension_pattern("*"), "*");
}

TEST(DialogOptions, StartPoint) {
  plugin_tests::TempDir dir;
  std::string folder = dir.path().string();
  std::string file = dir.file("old.quillet");
  // The file must exist on disk for start_point to treat the path as a file.
  std::ofstream(file) << "PK";
  using host::dialog::start_point;
  struct Case {
    std::optional<std::string> path;
    bool save;
    std::optional<std::string> folder, name, select;
  };
  // A bare name only names the file of a save; an existing folder is the start folder, trailing
  // slash kept; an existing file is selected when opening and named when saving; a missing file in
  // an existing folder keeps the folder; under a missing folder a save keeps only the name.
  const Case cases[] = {
      {std::nullopt, true, {}, {}, {}},
      {"", false, {}, {}, {}},
      {"notes.quillet", true, {}, "notes.quillet", {}},
      {"notes.quillet", false, {}, {}, {}},
      {folder, true, folder, {}, {}},
      {folder + "/", false, folder + "/", {}, {}},
      {folder + "/My notes.quillet", true, folder, "My notes.quillet", {}},
      {file, false, folder, {}, file},
      {file, true, folder, "old.quillet", {}},
      {folder + "/missing.quillet", false, folder, {}, {}},
      {folder + "/no/such/x.quillet", true, {}, "x.quillet", {}},
  };
  for (const Case& c : cases) {
    host::dialog::StartPoint start = start_point(c.path, c.save);
    std::string label = c.path.value_or("(none)") + (c.save ? " save" : " open");
    EXPECT_EQ(start.folder, c.folder) << label;
    EXPECT_EQ(start.name, c.name) << label;
    EXPECT_EQ(start.select, c.select) << label;
  }
}

}  // namespace
