/*
 * Runs the note commands over Store. List and note reads wait on the save queue, take Store's
 * lock, and prefer compacting the verified last write over a full parse. Saves enter a SaveQueue
 * drained by a writer that applies each batch in one file write, trying a splice into the last
 * write before a full rewrite. Deletes also drop the note's layout entry and destroy its window
 * when one is open.
 */
#include "store/note_store.h"

#include <cstdio>
#include <future>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "host/detached_thread.h"
#include "note_windows/note_window.h"
#include "store/json_file_text.h"
#include "store/last_write.h"
#include "store/note_files.h"
#include "store/notes_splice.h"
#include "store/notes_stream_read.h"
#include "store/save_failure_line.h"
#include "store/store.h"

namespace quillet {

namespace {

std::unique_lock<std::mutex> take_store(const host::HostHandle& handle) {
  return std::unique_lock<std::mutex>(handle.get_state<Store>().lock);
}

// Removes every member with that name. The others keep their order (RemoveMember would move the
// last one into the gap), so a name that another program wrote twice keeps its last value.
bool remove_members(host::JsonValue& object, std::string_view name) {
  bool removed = false;
  for (auto it = object.MemberBegin(); it != object.MemberEnd();) {
    if (std::string_view(it->name.GetString(), it->name.GetStringLength()) == name) {
      // EraseMember keeps the others' order and returns the next member, so the loop does not
      // advance after it.
      it = object.EraseMember(it);
      removed = true;
    } else {
      ++it;
    }
  }
  return removed;
}

// Applies the saves in order and writes the file once. `Store` is held.
host::Result<void> write_saves(const host::HostHandle& handle, const std::vector<PendingSave>& saves) {
  auto path = notes_path(handle);
  if (!path) return host::fail(path.error());
  std::vector<const host::JsonValue*> notes;
  for (const PendingSave& save : saves) notes.push_back(&save.note);
  // A result from the splice, success or failure, is final; no result means falling back to a full
  // rewrite.
  if (auto spliced = splice_saves(handle.get_state<Store>().last_notes_write, path.value(), notes)) return *spliced;

  auto loaded = load_notes(handle);
  if (!loaded) return host::fail(loaded.error());
  host::JsonDocument& list = loaded.value().document();
  for (const host::JsonValue* note : notes) {
    std::optional<std::string_view> id = note_id(*note);
    // Each note is deep-copied into the list's allocator so the list owns it.
    host::JsonValue copy(*note, list.GetAllocator());
    bool replaced = false;
    for (host::JsonValue& element : list.GetArray()) {
      // Saves apply in order to the first element with the same id, else append: two saves of a
      // new id "a" in one batch append the first and replace it with the second.
      if (note_id(element) == id) {
        element = copy;
        replaced = true;
        break;
      }
    }
    if (!replaced) list.PushBack(copy, list.GetAllocator());
  }
  return write_notes(handle, list);
}

// Writes the queued saves, all that wait at the start of each write in one, until none is left.
// Each save is told only after the write that holds it is durable.
void run_save_writer(const host::HostHandle& handle) {
  SaveQueue& queue = handle.get_state<Store>().saves;
  SaveQueue::WriterScope writing(queue);
  for (;;) {
    std::vector<PendingSave> batch = queue.take_or_stop();
    if (batch.empty()) return;
    host::Result<void> written;
    {
      // The lock covers only the write; the callbacks below run without it.
      auto lock = take_store(handle);
      written = write_saves(handle, batch);
    }
    queue.finished(batch.size());
    for (PendingSave& save : batch) {
      // Notices go out only for a written batch, with an empty source when the save had none.
      if (written) emit_notes_changed(handle, save.source.value_or(""));
      save.done(written);
    }
  }
}

PendingSave pending_save(const host::JsonValue& note, std::optional<std::string> source,
                         std::function<void(const host::Result<void>&)> done) {
  PendingSave save;
  // Deep copy into the save's own document, so the caller's note may go once this returns.
  save.note.CopyFrom(note, save.note.GetAllocator());
  save.source = std::move(source);
  save.done = std::move(done);
  return save;
}

}  // namespace

host::Result<ParsedJson> list_notes(const host::HostHandle& handle) {
  handle.get_state<Store>().saves.wait_for_earlier();
  auto lock = take_store(handle);
  return load_notes(handle);
}

host::Result<std::string> list_notes_text(const host::HostHandle& handle) {
  Store& store = handle.get_state<Store>();
  store.saves.wait_for_earlier();
  auto lock = take_store(handle);
  auto path = notes_path(handle);
  if (!path) return host::fail(path.error());
  // The verified last write is compacted straight from the file, without a parse.
  if (std::optional<std::string> own = compact_last_write(store.last_notes_write, path.value())) return std::move(*own);
  if (std::optional<StreamedNotes> streamed = stream_notes_list(path.value())) {
    // A file in the store's own form serves later lists and saves as the store's own write would.
    if (streamed->record) store.last_notes_write = std::move(streamed->record);
    return std::move(streamed->answer);
  }
  auto list = load_notes(handle);
  if (!list) return host::fail(list.error());
  // Last resort: a full parse, written compact with sorted members.
  return sorted_compact_json(list.value().document());
}

host::Result<std::string> get_note_text(const host::HostHandle& handle, std::string_view id) {
  Store& store = handle.get_state<Store>();
  store.saves.wait_for_earlier();
  auto lock = take_store(handle);
  auto path = notes_path(handle);
  if (!path) return host::fail(path.error());
  if (std::optional<std::string> own = compact_last_write_note(store.last_notes_write, path.value(), id))
    return std::move(*own);
  auto list = load_notes(handle);
  if (!list) return host::fail(list.error());
  for (const host::JsonValue& element : list.value().document().GetArray())
    if (note_id(element) == id) return sorted_compact_json(element);
  return std::string("null");
}

void queue_save(const host::HostHandle& handle, const host::JsonValue& note, std::optional<std::string> source,
                std::function<void(const host::Result<void>&)> done) {
  std::optional<std::string_view> id = note_id(note);
  // A note without an id is refused at once, on the caller's thread.
  if (!id) return done(host::fail("note has no id"));
  auto reported = [id = std::string(*id), done = std::move(done)](const host::Result<void>& saved) {
    // A failed save prints its line to stderr before the caller's callback runs.
    if (!saved) std::fputs(save_failure_line(id, saved.error()).c_str(), stderr);
    done(saved);
  };
  // When add returns true this call starts a writer, on a new thread or, if none can be spawned,
  // on the calling thread.
  if (!handle.get_state<Store>().saves.add(pending_save(note, std::move(source), std::move(reported)))) return;
  // The caller does not wait: the write runs on a thread of its own.
  if (!host::spawn_detached_thread([handle] { run_save_writer(handle); })) run_save_writer(handle);
}

host::Result<void> save_note(const host::HostHandle& handle, const host::JsonValue& note,
                             std::optional<std::string> source) {
  if (!note_id(note)) return host::fail("note has no id");
  // The promise is shared with the callback so it lives until the callback has run, whichever
  // writer runs it.
  auto outcome = std::make_shared<std::promise<host::Result<void>>>();
  std::future<host::Result<void>> saved = outcome->get_future();
  auto done = [outcome](const host::Result<void>& result) { outcome->set_value(result); };
  if (handle.get_state<Store>().saves.add(pending_save(note, std::move(source), std::move(done))))
    run_save_writer(handle);
  // Blocks until this save's callback has set the outcome, whether this call's writer or another
  // one ran it.
  return saved.get();
}

void finish_saves(const host::HostHandle& handle) { handle.get_state<Store>().saves.wait_for_earlier(); }

namespace {

// Writes the notes without this id. `Store` is held.
host::Result<void> remove_note(const host::HostHandle& handle, const std::string& id) {
  auto path = notes_path(handle);
  if (!path) return host::fail(path.error());
  if (auto spliced = splice_delete(handle.get_state<Store>().last_notes_write, path.value(), id)) return *spliced;

  auto loaded = load_notes(handle);
  if (!loaded) return host::fail(loaded.error());
  host::JsonDocument& list = loaded.value().document();
  for (auto it = list.Begin(); it != list.End();) {
    // Every element with the id goes, not only the first.
    if (note_id(*it) == std::string_view(id)) {
      it = list.Erase(it);
    } else {
      ++it;
    }
  }
  return write_notes(handle, list);
}

}  // namespace

host::Result<void> delete_note(const host::HostHandle& handle, const std::string& id) {
  handle.get_state<Store>().saves.wait_for_earlier();
  auto lock = take_store(handle);
  host::Result<void> written = remove_note(handle, id);
  // A failed note write leaves the layout and the window untouched.
  if (!written) return written;

  ParsedJson layout = read_layout(handle);
  // The layout is rewritten only when it held the id, and a failure of that write is ignored.
  if (remove_members(layout.document(), id)) (void)write_layout(handle, layout.document());
  // The lock is released before touching the window and sending the notice.
  lock.unlock();

  // Closes at once, without asking its page.
  if (auto window = handle.get_window(note_window_label(id))) (void)window->apply(host::WindowOp::destroy());
  emit_notes_changed(handle, "");
  return {};
}

ParsedJson get_layout(const host::HostHandle& handle) {
  auto lock = take_store(handle);
  return read_layout(handle);
}

host::Result<void> set_layout_entry(const host::HostHandle& handle, const std::string& id,
                                    const host::JsonValue& entry) {
  auto lock = take_store(handle);
  ParsedJson parsed = read_layout(handle);
  host::JsonDocument& layout = parsed.document();
  // Every member with the id is removed and the entry appended, so the layout keeps one member for
  // it.
  remove_members(layout, id);
  auto& allocator = layout.GetAllocator();
  layout.AddMember(host::JsonValue(id.data(), static_cast<rapidjson::SizeType>(id.size()), allocator),
                   host::JsonValue(entry, allocator), allocator);
  return write_layout(handle, layout);
}

}  // namespace quillet
