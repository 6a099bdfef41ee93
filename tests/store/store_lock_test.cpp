#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <thread>

#include "host/app.h"
#include "host/testing/fixtures.h"
#include "host/testing/test_backend.h"
#include "store/json_file_text.h"
#include "store/note_store.h"
#include "store/store.h"

namespace quillet {
namespace {

// A host whose events and window operations look at the store the way a page or another thread
// would: from another thread, `Store` must be free, and a reload must see the change.
class ObservingBackend : public host::testing::TestBackend {
 public:
  using TestBackend::TestBackend;
  host::HostHandle handle;
  std::vector<std::string> seen;  // what each observation found

  host::Result<void> emit(std::optional<std::string> target, std::string event, std::string payload) override {
    observe("emit " + event);
    return TestBackend::emit(std::move(target), std::move(event), std::move(payload));
  }
  host::Result<void> window_op(std::string_view label, const host::WindowOp& op) override {
    observe("window " + std::string(label));
    return TestBackend::window_op(label, op);
  }

 private:
  void observe(const std::string& what) {
    bool free = false;
    std::thread other([&] {
      std::unique_lock lock(handle.get_state<Store>().lock, std::try_to_lock);
      free = lock.owns_lock();
    });
    other.join();
    std::string notes = "?";
    // Only when free, so a held lock fails the test instead of hanging it.
    if (free) {
      auto list = list_notes(handle);
      notes = list.ok() ? sorted_compact_json(list.value().document()) : list.error();
    }
    seen.push_back(what + (free ? " (store free) " : " (store held) ") + notes);
  }
};

TEST(StoreLockTest, StoreIsReleasedBeforeEventsAndWindowOperations) {
  host::testing::TempDir dir;
  auto record = std::make_shared<host::testing::TestBackend::Record>();
  auto backend = std::make_unique<ObservingBackend>(record);
  ObservingBackend* observer = backend.get();
  host::AppBuilder builder(std::move(backend));
  builder.manage_state<Store>().data_dir(dir.path() / "data").args({"/q"}).cwd("/");
  auto built = builder.build(host::testing::board_context("com.quillet.test"));
  ASSERT_TRUE(built.ok()) << built.error();
  observer->handle = built.value().handle();
  record->windows.insert("note-a");

  host::JsonDocument note;
  note.Parse(R"({"id": "a"})");
  ASSERT_TRUE(save_note(observer->handle, note, "w").ok());
  ASSERT_TRUE(delete_note(observer->handle, "a").ok());
  EXPECT_EQ(observer->seen, (std::vector<std::string>{
                                R"(emit notes-changed (store free) [{"id":"a"}])",
                                "window note-a (store free) []",
                                "emit notes-changed (store free) []",
                            }));
  observer->handle = {};  // the backend is owned by the app the handle keeps alive
}

}  // namespace
}  // namespace quillet
