// Saves from many threads at once: each is answered only once a write holding it is durable, and
// the file stays one valid document in the store's exact form.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "host/json.h"
#include "store/json_file_read.h"
#include "store/json_file_text.h"
#include "store/note_store.h"
#include "store/save_queue.h"
#include "store_app.h"

namespace quillet {
namespace {

host::JsonDocument note(const std::string& id, int version) {
  std::string text =
      R"({"id":")" + id + R"(","version":)" + std::to_string(version) + R"(,"html":")" + std::string(2000, 'x') + "\"}";
  host::JsonDocument document;
  host::parse_json(document, text.data(), text.size());
  return document;
}

// The stored ids and the version of each, after checking that the file is in its exact form.
std::map<std::string, int> stored(const testing::StoreApp& store) {
  std::string text = store.file();
  auto parsed = parse_json_text(text);
  EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.error());
  if (!parsed.ok()) return {};
  EXPECT_EQ(pretty_json_text(parsed.value().document()), text);
  host::JsonDocument list;
  std::string compact = sorted_compact_json(parsed.value().document()["notes"]);
  host::parse_json(list, compact.data(), compact.size());
  std::map<std::string, int> versions;
  for (const host::JsonValue& element : list.GetArray())
    versions[element["id"].GetString()] = element["version"].GetInt();
  return versions;
}

TEST(GroupCommitTest, EverySaveAnsweredFromManyThreadsIsInTheFile) {
  constexpr int kThreads = 8;
  constexpr int kSaves = 25;
  testing::StoreApp store;
  std::atomic<int> failures = 0;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kSaves; ++i) {
        if (!save_note(store.handle, note("t" + std::to_string(t) + "-" + std::to_string(i), 1), "s").ok()) ++failures;
        // The save has been answered: its note must be in the file now, whatever runs beside it.
        if (i % 5 == 0 && stored(store).count("t" + std::to_string(t) + "-" + std::to_string(i)) != 1) ++failures;
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(failures, 0);
  EXPECT_EQ(stored(store).size(), static_cast<std::size_t>(kThreads * kSaves));
}

TEST(GroupCommitTest, QueuedSavesKeepTheirOrderAndAreSeenByTheNextList) {
  constexpr int kSaves = 40;
  testing::StoreApp store;
  std::mutex mutex;
  std::condition_variable answered;
  std::vector<int> order;
  // Nobody waits between these: later ones arrive while the first write is in progress.
  for (int i = 0; i < kSaves; ++i) {
    queue_save(store.handle, note(i % 2 ? "odd" : "even", i), "page", [&, i](const host::Result<void>& saved) {
      EXPECT_TRUE(saved.ok()) << saved.error();
      // Durable before the answer.
      EXPECT_GE(stored(store)[i % 2 ? "odd" : "even"], i);
      std::lock_guard lock(mutex);
      order.push_back(i);
      answered.notify_all();
    });
  }
  auto listed = list_notes(store.handle);
  ASSERT_TRUE(listed.ok());
  EXPECT_EQ(sorted_compact_json(listed.value().document()).find(R"("version":)" + std::to_string(kSaves - 1)) !=
                std::string::npos,
            true);
  std::unique_lock lock(mutex);
  answered.wait(lock, [&] { return order.size() == kSaves; });
  for (int i = 0; i < kSaves; ++i) EXPECT_EQ(order[i], i);
  EXPECT_EQ(stored(store), (std::map<std::string, int>{{"even", kSaves - 2}, {"odd", kSaves - 1}}));
}

TEST(GroupCommitTest, FinishingTheSavesWaitsForEveryQueuedWrite) {
  constexpr int kSaves = 30;
  testing::StoreApp store;
  for (int i = 0; i < kSaves; ++i) queue_save(store.handle, note("n", i), "page", [](const host::Result<void>&) {});
  finish_saves(store.handle);
  EXPECT_EQ(stored(store), (std::map<std::string, int>{{"n", kSaves - 1}}));
}

// The main thread was the last writer (a quick capture saves there); its id is the same when it
// later asks for earlier saves, while the writer of the new one has not started yet.
TEST(GroupCommitTest, AThreadThatWroteBeforeStillWaitsForTheNextWriter) {
  SaveQueue queue;
  {
    SaveQueue::WriterScope writing(queue);
    ASSERT_TRUE(queue.add(PendingSave{}));
    queue.finished(queue.take_or_stop().size());
    ASSERT_TRUE(queue.take_or_stop().empty());
  }
  ASSERT_TRUE(queue.add(PendingSave{}));
  std::atomic<bool> written = false;
  std::thread writer([&] {
    SaveQueue::WriterScope writing(queue);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::vector<PendingSave> batch = queue.take_or_stop();
    written = true;
    queue.finished(batch.size());
    queue.take_or_stop();
  });
  queue.wait_for_earlier();
  EXPECT_TRUE(written);
  writer.join();
}

// Through the commands: a list or delete right behind a save from a thread that wrote before.
TEST(GroupCommitTest, ListAndDeleteRightBehindASaveSeeIt) {
  constexpr int kRounds = 100;
  testing::StoreApp store;
  int missed_by_list = 0;
  int kept_after_delete = 0;
  for (int round = 0; round < kRounds; ++round) {
    std::string id = "r" + std::to_string(round);
    ASSERT_TRUE(save_note(store.handle, note("capture", round), std::nullopt).ok());
    queue_save(store.handle, note(id, 1), "page", [](const host::Result<void>&) {});
    auto listed = list_notes(store.handle);
    ASSERT_TRUE(listed.ok());
    if (sorted_compact_json(listed.value().document()).find(R"("id":")" + id + "\"") == std::string::npos)
      ++missed_by_list;
    ASSERT_TRUE(save_note(store.handle, note("capture", round), std::nullopt).ok());
    queue_save(store.handle, note(id, 2), "page", [](const host::Result<void>&) {});
    ASSERT_TRUE(delete_note(store.handle, id).ok());
    if (stored(store).count(id) != 0) ++kept_after_delete;
  }
  EXPECT_EQ(missed_by_list, 0) << "of " << kRounds;
  EXPECT_EQ(kept_after_delete, 0) << "of " << kRounds;
}

TEST(GroupCommitTest, ANoteWithoutIdIsRefusedAtOnceAndQueuesNothing) {
  testing::StoreApp store;
  host::JsonDocument bad;
  host::parse_json(bad, "[1]", 3);
  std::optional<std::string> refusal;
  queue_save(store.handle, bad, std::nullopt, [&](const host::Result<void>& saved) { refusal = saved.error(); });
  EXPECT_EQ(refusal, "note has no id");
  auto listed = list_notes(store.handle);
  ASSERT_TRUE(listed.ok());
  EXPECT_EQ(sorted_compact_json(listed.value().document()), "[]");
}

}  // namespace
}  // namespace quillet
