#include "store/note_store.h"

#include <mutex>

#include "note_windows/note_window.h"
#include "store/note_files.h"
#include "store/store.h"

namespace quillet {

namespace {

std::unique_lock<std::mutex> take_store(const host::HostHandle& handle) {
  return std::unique_lock<std::mutex>(handle.get_state<Store>().lock);
}

// Removes every member with that name.
bool remove_members(host::JsonValue& object, const std::string& name) {
  bool removed = false;
  host::JsonValue key(rapidjson::StringRef(name.data(), name.size()));
  for (auto it = object.FindMember(key); it != object.MemberEnd(); it = object.FindMember(key)) {
    object.RemoveMember(it);
    removed = true;
  }
  return removed;
}

}  // namespace

host::Result<ParsedJson> list_notes(const host::HostHandle& handle) {
  auto lock = take_store(handle);
  return load_notes(handle);
}

host::Result<void> save_note(const host::HostHandle& handle, const host::JsonValue& note,
                             std::optional<std::string> source) {
  auto lock = take_store(handle);
  std::optional<std::string_view> id = note_id(note);
  if (!id) return host::fail("note has no id");

  auto loaded = load_notes(handle);
  if (!loaded) return host::fail(loaded.error());
  host::JsonDocument& list = loaded.value().document();
  host::JsonValue copy(note, list.GetAllocator());
  bool replaced = false;
  for (host::JsonValue& element : list.GetArray()) {
    if (note_id(element) == id) {
      element = copy;
      replaced = true;
      break;
    }
  }
  if (!replaced) list.PushBack(copy, list.GetAllocator());

  host::Result<void> written = write_notes(handle, list);
  if (!written) return written;
  lock.unlock();

  emit_notes_changed(handle, source.value_or(""));
  return {};
}

host::Result<void> delete_note(const host::HostHandle& handle, const std::string& id) {
  auto lock = take_store(handle);
  auto loaded = load_notes(handle);
  if (!loaded) return host::fail(loaded.error());
  host::JsonDocument& list = loaded.value().document();
  for (auto it = list.Begin(); it != list.End();) {
    if (note_id(*it) == std::string_view(id)) {
      it = list.Erase(it);
    } else {
      ++it;
    }
  }
  host::Result<void> written = write_notes(handle, list);
  if (!written) return written;

  ParsedJson layout = read_layout(handle);
  if (remove_members(layout.document(), id)) (void)write_layout(handle, layout.document());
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
  remove_members(layout, id);
  auto& allocator = layout.GetAllocator();
  layout.AddMember(host::JsonValue(id.data(), static_cast<rapidjson::SizeType>(id.size()), allocator),
                   host::JsonValue(entry, allocator), allocator);
  return write_layout(handle, layout);
}

}  // namespace quillet
