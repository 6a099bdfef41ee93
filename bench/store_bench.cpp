// The note store's commands over a notes file of realistic inked notes, each beside a floor: the
// same number of bytes written, synced and renamed with no JSON at all.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "host/app.h"
#include "host/testing/fixtures.h"
#include "host/testing/test_backend.h"
#include "store/atomic_write.h"
#include "store/json_file_text.h"
#include "store/note_files.h"
#include "store/note_store.h"
#include "store/store.h"

namespace {

namespace fs = std::filesystem;

std::string two_decimals(std::mt19937& random, int whole) {
  char text[32];
  std::snprintf(text, sizeof text, "%d.%02d", static_cast<int>(random() % static_cast<unsigned>(whole)),
                static_cast<int>(random() % 100));
  return text;
}

// About 500 characters of HTML, a 5-item checklist and 3 ink strokes of 100 points each.
std::string note_json(int index, std::mt19937& random) {
  std::string id = "n" + std::to_string(1700000000000 + index) + "abcde";
  std::string html = "<p><b>Groceries</b> for the weekend</p><ul>";
  while (html.size() < 480) html += "<li>item " + std::to_string(random() % 1000) + " &amp; more text</li>";
  html += "</ul>";
  std::string checklist;
  for (int i = 0; i < 5; ++i) {
    if (i) checklist += ",";
    checklist += R"({"id":"c)" + std::to_string(i) + R"(abc","text":"Call the plumber )" + std::to_string(i) +
                 R"(","done":)" + (i % 2 ? "true" : "false") + "}";
  }
  std::string strokes;
  for (int s = 0; s < 3; ++s) {
    if (s) strokes += ",";
    strokes += R"({"color":"#1f2937","size":4,"points":[)";
    for (int p = 0; p < 100; ++p) {
      if (p) strokes += ",";
      strokes += R"({"x":)" + two_decimals(random, 400) + R"(,"y":)" + two_decimals(random, 300) + R"(,"p":0.)" +
                 std::to_string(100 + random() % 900) + "}";
    }
    strokes += "]}";
  }
  return R"({"id":")" + id + R"(","html":")" + html + R"(","checklist":[)" + checklist + R"(],"strokes":[)" + strokes +
         R"(],"tags":["home","todo"],"color":"sun","pinned":false,"collapsed":false,)" +
         R"("createdAt":1700000000000,"updatedAt":)" + std::to_string(1700000000000 + index) + "}";
}

// An app on the in-memory host whose data folder holds `count` notes.
struct Fixture {
  host::testing::TempDir dir;
  std::optional<host::App> app;
  host::HostHandle handle;
  host::JsonDocument list;
  fs::path notes;

  explicit Fixture(int count) {
    host::AppBuilder builder = host::testing::test_builder(std::make_shared<host::testing::TestBackend::Record>());
    builder.manage_state<quillet::Store>().data_dir(dir.path() / "data").args({"bench"}).cwd("/");
    app.emplace(std::move(builder.build(host::testing::board_context("com.quillet.bench"))).value());
    handle = app->handle();
    std::mt19937 random(42);
    std::string text = "[";
    for (int i = 0; i < count; ++i) text += (i ? "," : "") + note_json(i, random);
    text += "]";
    list.Parse<rapidjson::kParseFullPrecisionFlag>(text.c_str());
    notes = dir.path() / "data" / "notes.json";
    if (!quillet::write_notes(handle, list).ok()) std::abort();
  }
  std::int64_t file_size() const { return static_cast<std::int64_t>(fs::file_size(notes)); }
};

void finish(benchmark::State& state, const Fixture& fixture) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * fixture.file_size());
  state.counters["file_MB"] = static_cast<double>(fixture.file_size()) / 1e6;
}

// As if another program had written the file last: the store reads and parses it in full.
void forget_last_write(const Fixture& fixture) { fixture.handle.get_state<quillet::Store>().last_notes_write.reset(); }

// Updates a note in the middle of the list, so the file keeps its size. The file is the store's own
// last write, so the other notes' text is reused.
void BM_SaveNote(benchmark::State& state) {
  Fixture fixture(static_cast<int>(state.range(0)));
  host::JsonDocument note;
  note.CopyFrom(fixture.list[fixture.list.Size() / 2], note.GetAllocator());
  for (auto _ : state) {
    auto saved = quillet::save_note(fixture.handle, note, "bench");
    if (!saved.ok()) state.SkipWithError(saved.error().c_str());
  }
  finish(state, fixture);
}

// The same save when the file was last written by someone else: the full read, parse and write.
void BM_SaveNoteFullRead(benchmark::State& state) {
  Fixture fixture(static_cast<int>(state.range(0)));
  host::JsonDocument note;
  note.CopyFrom(fixture.list[fixture.list.Size() / 2], note.GetAllocator());
  for (auto _ : state) {
    forget_last_write(fixture);
    auto saved = quillet::save_note(fixture.handle, note, "bench");
    if (!saved.ok()) state.SkipWithError(saved.error().c_str());
  }
  finish(state, fixture);
}

// 50 saves of different notes handed over without waiting, as a first sync pull sends them; the
// time of all 50 until the last is durable. Saves arriving during a write share the next one.
void BM_SaveNotesQueued(benchmark::State& state) {
  Fixture fixture(static_cast<int>(state.range(0)));
  constexpr int kSaves = 50;
  std::vector<host::JsonDocument> notes(kSaves);
  for (int i = 0; i < kSaves; ++i) notes[i].CopyFrom(fixture.list[i], notes[i].GetAllocator());
  for (auto _ : state) {
    std::mutex mutex;
    std::condition_variable done;
    int answered = 0;
    for (const host::JsonDocument& note : notes) {
      quillet::queue_save(fixture.handle, note, "bench", [&](const host::Result<void>& saved) {
        if (!saved.ok()) state.SkipWithError(saved.error().c_str());
        std::lock_guard lock(mutex);
        ++answered;
        done.notify_all();
      });
    }
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return answered == kSaves; });
  }
  finish(state, fixture);
  state.counters["ms_per_save"] = benchmark::Counter(
      static_cast<double>(kSaves), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The command's whole work: under the lock, the compact answer. The file is the store's own last
// write, so its text is reused.
void BM_ListNotes(benchmark::State& state) {
  Fixture fixture(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto reply = quillet::list_notes_text(fixture.handle);
    if (!reply.ok()) state.SkipWithError(reply.error().c_str());
    benchmark::DoNotOptimize(reply.value().data());
  }
  finish(state, fixture);
}

// The same answer from a file the store did not write last (the first list after start): read
// once in pieces, with no document. The file is in the store's own form, so each read also makes
// the record that the next command would use; it is dropped before the next iteration.
void BM_ListNotesFullRead(benchmark::State& state) {
  Fixture fixture(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    forget_last_write(fixture);
    auto reply = quillet::list_notes_text(fixture.handle);
    if (!reply.ok()) state.SkipWithError(reply.error().c_str());
    benchmark::DoNotOptimize(reply.value().data());
  }
  finish(state, fixture);
}

// The answer the document way, which the list takes only for files it refuses: the file read and
// parsed whole, then written compact.
void BM_ListNotesDocument(benchmark::State& state) {
  Fixture fixture(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto list = quillet::load_notes(fixture.handle);
    if (!list.ok()) state.SkipWithError(list.error().c_str());
    std::string reply = quillet::sorted_compact_json(list.value().document());
    benchmark::DoNotOptimize(reply.data());
  }
  finish(state, fixture);
}

// Deletes a note, then saves it back untimed. The file is the store's own last write, so the other
// notes' text is reused, unless `full_read` makes it one written elsewhere: read and parsed in full.
void delete_note_each_time(benchmark::State& state, bool full_read) {
  Fixture fixture(static_cast<int>(state.range(0)));
  host::JsonDocument note;
  note.CopyFrom(fixture.list[fixture.list.Size() / 2], note.GetAllocator());
  const std::string id(*quillet::note_id(note));
  for (auto _ : state) {
    if (full_read) forget_last_write(fixture);
    auto deleted = quillet::delete_note(fixture.handle, id);
    if (!deleted.ok()) state.SkipWithError(deleted.error().c_str());
    state.PauseTiming();
    (void)quillet::save_note(fixture.handle, note, "bench");
    state.ResumeTiming();
  }
  finish(state, fixture);
}

void BM_DeleteNote(benchmark::State& state) { delete_note_each_time(state, false); }
void BM_DeleteNoteFullRead(benchmark::State& state) { delete_note_each_time(state, true); }

// The floor: the same bytes written to the temporary file, synced, renamed, folder synced.
void BM_Floor(benchmark::State& state) {
  Fixture fixture(static_cast<int>(state.range(0)));
  const std::string bytes(static_cast<std::size_t>(fixture.file_size()), 'x');
  const fs::path target = fixture.dir.path() / "floor.json";
  for (auto _ : state) {
    auto written = quillet::atomic_write(target, bytes);
    if (!written.ok()) state.SkipWithError(written.error().c_str());
  }
  finish(state, fixture);
}

#define STORE_BENCH(fn) BENCHMARK(fn)->Arg(100)->Arg(1000)->Arg(5000)->Unit(benchmark::kMillisecond)->UseRealTime()
STORE_BENCH(BM_Floor);
STORE_BENCH(BM_SaveNote);
STORE_BENCH(BM_SaveNoteFullRead);
STORE_BENCH(BM_SaveNotesQueued);
STORE_BENCH(BM_ListNotes);
STORE_BENCH(BM_ListNotesFullRead);
STORE_BENCH(BM_ListNotesDocument);
STORE_BENCH(BM_DeleteNote);
STORE_BENCH(BM_DeleteNoteFullRead);

}  // namespace
