#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "host/app.h"
#include "host/testing/fixtures.h"
#include "host/testing/test_backend.h"
#include "store/store.h"

namespace quillet::testing {

// An app on the in-memory host with the note store's state and a data folder of its own.
struct StoreApp {
  host::testing::TempDir dir;
  std::optional<host::App> app;
  host::HostHandle handle;
  std::filesystem::path notes = dir.path() / "data" / "notes.json";

  StoreApp() {
    host::AppBuilder builder = host::testing::test_builder(std::make_shared<host::testing::TestBackend::Record>());
    builder.manage_state<Store>().data_dir(dir.path() / "data").args({"/q"}).cwd("/");
    app.emplace(std::move(builder.build(host::testing::board_context("com.quillet.test"))).value());
    handle = app->handle();
  }

  std::string file() const {
    std::ifstream in(notes, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
};

}  // namespace quillet::testing
