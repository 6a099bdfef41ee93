// The list answer read in pieces against the full read: the same answer for every file the full
// read takes, nothing for every file it refuses, and a record only for a file that is exactly the
// store's own text of that list, each element where the record says. The first byte picks the
// size of the pieces.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "store/json_file_read.h"
#include "store/json_file_text.h"
#include "store/notes_stream_read.h"
#include "store/utf8_valid.h"

namespace {

// The file each input is written to, removed when the fuzzer exits.
struct ScratchFile {
  std::string path;
  ~ScratchFile() { ::unlink(path.c_str()); }
};

const std::string& scratch_file() {
  static const ScratchFile file{[] {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir != nullptr ? dir : "/tmp") + "/quillet-notes-list-fuzz-" + std::to_string(::getpid());
  }()};
  return file.path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t piece = 1 + data[0] % 16;
  std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  std::ofstream(scratch_file(), std::ios::binary | std::ios::trunc) << text;
  std::optional<quillet::StreamedNotes> streamed = quillet::stream_notes_list(scratch_file(), piece);

  auto parsed = quillet::is_valid_utf8(text) ? quillet::parse_json_text(text)
                                             : host::Result<quillet::ParsedJson>(host::fail("not UTF-8"));
  FUZZ_CHECK(streamed.has_value() == parsed.ok());
  if (!streamed) return 0;
  quillet::keep_notes_list(parsed.value());
  const host::JsonDocument& list = parsed.value().document();
  FUZZ_CHECK(streamed->answer == quillet::sorted_compact_json(list));
  if (!streamed->record) return 0;

  host::JsonDocument whole;
  whole.SetObject();
  whole.AddMember("notes", host::JsonValue(list, whole.GetAllocator()), whole.GetAllocator());
  whole.AddMember("version", 1, whole.GetAllocator());
  FUZZ_CHECK(text == quillet::pretty_json_text(whole));
  FUZZ_CHECK(streamed->record->elements.size() == list.Size());
  for (rapidjson::SizeType i = 0; i < list.Size(); ++i) {
    const quillet::NoteSpan& span = streamed->record->elements[i];
    std::string element;
    quillet::append_pretty_json(element, list[i], 2);
    FUZZ_CHECK(text.substr(span.begin, span.end - span.begin) == element);
  }
  return 0;
}
