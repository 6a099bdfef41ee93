#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "commands/dispatch.h"
#include "host/testing/fixtures.h"
#include "host/testing/test_backend.h"

namespace quillet::testing {

// The app's command table on the in-memory host, which records the events it is given.
struct AccountTestApp {
  std::shared_ptr<host::testing::TestBackend::Record> record = std::make_shared<host::testing::TestBackend::Record>();
  std::optional<host::App> app;
  host::HostHandle handle;

  // Read once the listeners that could emit have ended or reported.
  std::vector<host::testing::EmittedEvent> events() const { return record->events; }
};

inline std::unique_ptr<AccountTestApp> make_account_app() {
  auto test = std::make_unique<AccountTestApp>();
  host::AppBuilder builder = host::testing::test_builder(test->record);
  builder.invoke_handler(dispatch_command).args({"/usr/bin/Quillet"}).cwd("/").data_dir("/nonexistent");
  host::Result<host::App> built = builder.build(host::testing::board_context("com.quillet.test"));
  EXPECT_TRUE(built.ok()) << built.error();
  test->app.emplace(std::move(built).value());
  test->handle = test->app->handle();
  return test;
}

}  // namespace quillet::testing
