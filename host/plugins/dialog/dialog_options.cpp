/*
 * Turns a dialog command's JSON arguments into DialogOptions, with each extension rewritten as a
 * glob that matches either case. Also turns an optional default path into where a chooser starts.
 * read_options reads the members in a fixed order and returns the first error it finds.
 * start_point asks the filesystem, so its answer depends on what exists when it is called.
 */
#include "dialog/dialog_options.h"

#include <cctype>
#include <filesystem>

#include "common/plugin_args.h"

namespace host::dialog {

namespace {

Result<std::vector<FileFilter>> read_filters(const CommandRequest& request) {
  std::vector<FileFilter> filters;
  const JsonValue* list = plugin_args::member(request, "filters");
  if (list == nullptr) return filters;
  // One error value covers every malformed case: a bad list, item, name or extension.
  Error invalid =
      fail(invalid_args_error(request.command, "filters", "expected a list of {name: string, extensions: string[]}"));
  if (!list->IsArray()) return invalid;
  for (const JsonValue& item : list->GetArray()) {
    if (!item.IsObject() || !item.HasMember("name") || !json_is_text(item["name"]) || !item.HasMember("extensions") ||
        !item["extensions"].IsArray())
      return invalid;
    FileFilter filter{std::string(item["name"].GetString(), item["name"].GetStringLength()), {}};
    for (const JsonValue& extension : item["extensions"].GetArray()) {
      if (!json_is_text(extension)) return invalid;
      filter.patterns.push_back(
          extension_pattern(std::string_view(extension.GetString(), extension.GetStringLength())));
    }
    filters.push_back(std::move(filter));
  }
  return filters;
}

}  // namespace

// Members are read as title, defaultPath, filters, multiple, directory, so with several bad
// members the error names the earliest of them.
Result<DialogOptions> read_options(const CommandRequest& request) {
  DialogOptions options;
  Result<std::optional<std::string>> title = plugin_args::optional_string(request, "title");
  if (!title) return fail(title.error());
  options.title = std::move(title).value();
  Result<std::optional<std::string>> path = plugin_args::optional_string(request, "defaultPath");
  if (!path) return fail(path.error());
  options.default_path = std::move(path).value();
  Result<std::vector<FileFilter>> filters = read_filters(request);
  if (!filters) return fail(filters.error());
  options.filters = std::move(filters).value();
  Result<bool> multiple = plugin_args::optional_bool(request, "multiple");
  if (!multiple) return fail(multiple.error());
  options.multiple = multiple.value();
  Result<bool> directory = plugin_args::optional_bool(request, "directory");
  if (!directory) return fail(directory.error());
  options.directory = directory.value();
  return options;
}

std::string extension_pattern(std::string_view extension) {
  // Only one dot is dropped: ".txt" gives "*.[tT][xX][tT]" and "..x" gives "*..[xX]".
  if (extension.starts_with('.')) extension.remove_prefix(1);
  if (extension == "*") return "*";
  std::string pattern = "*.";
  for (char c : extension) {
    unsigned char u = static_cast<unsigned char>(c);
    if (std::isalpha(u)) {
      pattern += '[';
      pattern += static_cast<char>(std::tolower(u));
      pattern += static_cast<char>(std::toupper(u));
      pattern += ']';
    } else {
      // Non-letters are copied as they are, so "tar.gz" gives "*.[tT][aA][rR].[gG][zZ]".
      pattern += c;
    }
  }
  return pattern;
}

StartPoint start_point(const std::optional<std::string>& default_path, bool save) {
  StartPoint start;
  // An absent or empty path leaves every field unset.
  if (!default_path || default_path->empty()) return start;
  std::error_code ec;
  std::filesystem::path path(*default_path);
  // Filesystem errors land in ec and count as false, so a path that cannot be inspected is treated
  // as not existing.
  if (std::filesystem::is_directory(path, ec)) {
    start.folder = std::filesystem::absolute(path, ec).lexically_normal().string();
    return start;
  }
  std::filesystem::path folder = path.parent_path();
  // A bare name such as "report.txt" has an empty parent, so no folder is set, but the name is
  // still proposed when saving.
  if (!folder.empty() && std::filesystem::is_directory(folder, ec))
    start.folder = std::filesystem::absolute(folder, ec).lexically_normal().string();
  std::string name = path.filename().string();
  // A path ending in a separator, such as "/missing/dir/", has an empty filename, so nothing is
  // proposed or selected.
  if (name.empty()) return start;
  if (save) {
    start.name = name;
  } else if (start.folder && std::filesystem::is_regular_file(path, ec)) {
    start.select = (std::filesystem::path(*start.folder) / name).string();
  }
  return start;
}

}  // namespace host::dialog
