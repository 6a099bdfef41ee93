#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/command.h"
#include "host/result.h"

namespace host::dialog {

struct FileFilter {
  std::string name;
  std::vector<std::string> patterns;  // globs the file chooser matches against file names
};

struct DialogOptions {
  std::optional<std::string> title;
  std::optional<std::string> default_path;
  std::vector<FileFilter> filters;
  bool multiple = false;
  bool directory = false;
};

// {title?, defaultPath?, filters?: [{name, extensions}], multiple?, directory?}; null counts as absent.
Result<DialogOptions> read_options(const CommandRequest& request);

// "*." and the extension, each letter as a class of both cases ("*.[qQ]..."), so "A.QUILLET"
// matches too; "*" stays every file. One leading "." of the extension is dropped.
std::string extension_pattern(std::string_view extension);

// Where the chooser starts: a folder to show, a name to propose (save) and a file to select (open).
struct StartPoint {
  std::optional<std::string> folder;
  std::optional<std::string> name;
  std::optional<std::string> select;
};

// An existing folder is shown; otherwise the path's folder (when it exists) is shown and its last
// part proposed as the name (save) or selected when it exists (open).
StartPoint start_point(const std::optional<std::string>& default_path, bool save);

}  // namespace host::dialog
