#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillet {

// The identity of a file as the system reports it; a rewrite by anyone changes at least one part.
// Size, inode and modification time can all be put back by another program, the change time
// cannot: every write, rename or change of times sets it to the present.
struct FileStamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  std::int64_t modified_ns = 0;
  std::int64_t changed_ns = 0;
  bool operator==(const FileStamp&) const = default;
};

inline std::int64_t nanoseconds(const timespec& time) {
  return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

inline FileStamp stamp_of(const struct stat& info) {
  return {info.st_dev, info.st_ino, info.st_size, nanoseconds(info.st_mtim), nanoseconds(info.st_ctim)};
}

// Where one element of the notes array lies in the file's text, and its id when it is a note.
struct NoteSpan {
  std::optional<std::string> id;
  std::size_t begin = 0;
  std::size_t end = 0;
};

// What the store remembers of the notes file it wrote last: enough to know that the file on disk
// is still exactly that write, and where each element's text lies in it. Never the text itself.
struct NotesWriteRecord {
  std::filesystem::path path;
  FileStamp stamp;
  std::uint64_t checksum = 0;
  std::vector<NoteSpan> elements;
};

}  // namespace quillet
