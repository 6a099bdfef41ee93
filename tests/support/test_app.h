/*
 * Builds the app the way start-up configures it, on the in-memory test host, with the plugin
 * factories swapped for recording fakes. RecordingPlugin and FakeShortcutPlugin add their names to
 * one shared log in the order the build sets them up. Tests can then check that order and that
 * managed state existed first. The shortcut fake and TestApp share a Shared block, through which
 * tests read registrations, force a refusal and press keys through the stored handler.
 * make_test_app puts TestApp on the heap because the factory lambdas keep a raw pointer to it.
 */
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files/pending_open.h"
#include "host/shortcut.h"
#include "host/testing/fixtures.h"
#include "host/testing/test_backend.h"
#include "startup/startup.h"
#include "store/store.h"

namespace quillet::testing {

// A plugin that records the order in which the build sets plugins up.
class RecordingPlugin : public host::Plugin {
 public:
  RecordingPlugin(std::string name, std::shared_ptr<std::vector<std::string>> log)
      : name_(std::move(name)), log_(std::move(log)) {}
  std::string_view name() const override { return name_; }
  host::Result<host::BuildStep> setup(host::BuildContext& build) override {
    // Managed state must already be there when any plugin is set up.
    const auto& states = build.handle.shared().states;
    // If PendingOpen or Store is not yet found, the name is logged with " (states missing)", which
    // shows that this plugin was set up too early.
    bool states_ready = states.find<PendingOpen>() != nullptr && states.find<Store>() != nullptr;
    log_->push_back(name_ + (states_ready ? "" : " (states missing)"));
    return host::BuildStep::proceed();
  }

 private:
  std::string name_;
  std::shared_ptr<std::vector<std::string>> log_;
};

// A global-shortcut service without a display: it records registrations, may refuse them, and
// lets tests press the keys by calling its handler.
class FakeShortcutPlugin : public host::ShortcutPlugin {
 public:
  // Owned jointly by the plugin and TestApp, so tests can still reach it after the build has taken
  // the plugin.
  struct Shared {
    host::ShortcutHandler handler;
    std::vector<host::Shortcut> registered;
    // When set, every registration fails with this text.
    std::optional<std::string> refusal;
  };
  FakeShortcutPlugin(std::shared_ptr<Shared> shared, std::shared_ptr<std::vector<std::string>> log)
      : shared_(std::move(shared)), log_(std::move(log)) {}
  host::Result<host::BuildStep> setup(host::BuildContext&) override {
    log_->push_back("global-shortcut");
    return host::BuildStep::proceed();
  }
  host::Result<void> register_shortcut(const host::HostHandle&, const host::Shortcut& shortcut) override {
    // A refusal returns before anything is recorded, so registered holds only accepted shortcuts.
    if (shared_->refusal) return host::fail(*shared_->refusal);
    shared_->registered.push_back(shortcut);
    return {};
  }

 private:
  std::shared_ptr<Shared> shared_;
  std::shared_ptr<std::vector<std::string>> log_;
};

// The app as start-up configures it, on the in-memory host.
struct TestApp {
  std::shared_ptr<host::testing::TestBackend::Record> record = std::make_shared<host::testing::TestBackend::Record>();
  std::shared_ptr<std::vector<std::string>> plugin_log = std::make_shared<std::vector<std::string>>();
  // Captured from the single-instance factory so tests can call it as that plugin would.
  host::SecondInstanceFn second_instance;
  std::shared_ptr<FakeShortcutPlugin::Shared> shortcuts = std::make_shared<FakeShortcutPlugin::Shared>();
  std::optional<host::App> app;
  host::HostHandle handle;
};

// By default the data folder is "/nonexistent", which this helper never creates.
inline std::unique_ptr<TestApp> make_test_app(
    std::vector<std::string> args = {"/usr/bin/Quillet"},
    host::AppContext context = host::testing::board_context("com.quillet.test"),
    std::filesystem::path data_dir = "/nonexistent") {
  // On the heap so that the raw pointer captured by the factories below stays valid after the
  // unique_ptr is returned.
  auto test = std::make_unique<TestApp>();
  host::AppBuilder builder = host::testing::test_builder(test->record);
  // Returns a factory that builds a RecordingPlugin under the given name, logging to the shared
  // list.
  auto recorder = [log = test->plugin_log](std::string name) {
    return [log, name] { return std::make_unique<RecordingPlugin>(name, log); };
  };
  StartupPlugins plugins{.single_instance =
                             [t = test.get()](host::SecondInstanceFn fn) {
                               t->second_instance = std::move(fn);
                               return std::make_unique<RecordingPlugin>("single-instance", t->plugin_log);
                             },
                         .process = recorder("process"),
                         .dialog = recorder("dialog"),
                         .opener = recorder("opener"),
                         .global_shortcut =
                             [t = test.get()](host::ShortcutHandler handler) {
                               // The shortcut handler start-up supplies is stored so tests can
                               // invoke it directly, as a key press would.
                               t->shortcuts->handler = std::move(handler);
                               return std::make_unique<FakeShortcutPlugin>(t->shortcuts, t->plugin_log);
                             },
                         .updater = recorder("updater")};
  configure_app(builder, plugins);
  builder.args(std::move(args)).cwd("/").data_dir(std::move(data_dir));
  host::Result<host::App> built = builder.build(std::move(context));
  EXPECT_TRUE(built.ok()) << built.error();
  test->app.emplace(std::move(built).value());
  test->handle = test->app->handle();
  return test;
}

using host::testing::TempDir;

}  // namespace quillet::testing
