#pragma once

#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>

#include "host/app_context.h"

namespace host::testing {

// A fresh directory under /tmp (short, so socket paths inside it fit), removed with everything in it.
class TempDir {
 public:
  TempDir() {
    std::string pattern = "/tmp/qt-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = pattern;
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::filesystem::path& path() const { return path_; }
  std::string file(std::string_view name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// A context whose only window is the board, "main" at "index.html".
inline AppContext board_context(std::string identifier) {
  AppContext context;
  context.identity.identifier = std::move(identifier);
  WindowConfig board;
  board.label = "main";
  board.url = "index.html";
  context.windows.push_back(std::move(board));
  return context;
}

}  // namespace host::testing
