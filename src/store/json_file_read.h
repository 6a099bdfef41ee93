#pragma once

#include <sys/types.h>

#include <filesystem>
#include <memory>
#include <string_view>

#include "host/json.h"
#include "host/result.h"
#include "store/large_buffer.h"

namespace quillet {

// A whole file's bytes, known to be UTF-8.
class FileText {
 public:
  FileText(LargeBuffer memory, std::size_t size) : memory_(std::move(memory)), size_(size) {}
  std::string_view view() const { return {memory_.data(), size_}; }

 private:
  LargeBuffer memory_;
  std::size_t size_;
};

// read(2) that goes on after an interruption: the bytes read, 0 at the end, or -1 with errno set.
ssize_t read_some(int fd, char* into, std::size_t size);

// Reads the whole file; fails with the system's error text.
host::Result<FileText> read_whole_file(const std::filesystem::path& path);
// The same, and fails with a text saying so when the content is not valid UTF-8.
host::Result<FileText> read_utf8_file(const std::filesystem::path& path);

// A JSON document whose values live in one large block sized from its text.
class ParsedJson {
 public:
  // An empty document (null) with an allocator of its own.
  ParsedJson() : document_(std::make_unique<host::JsonDocument>()) {}
  ParsedJson(LargeBuffer memory, std::unique_ptr<rapidjson::MemoryPoolAllocator<>> pool,
             std::unique_ptr<host::JsonDocument> document)
      : memory_(std::move(memory)), pool_(std::move(pool)), document_(std::move(document)) {}

  host::JsonDocument& document() { return *document_; }
  const host::JsonDocument& document() const { return *document_; }

 private:
  // Destroyed from the last: the document, then its pool, then the pool's memory.
  LargeBuffer memory_;
  std::unique_ptr<rapidjson::MemoryPoolAllocator<>> pool_;
  std::unique_ptr<host::JsonDocument> document_;
};

// Arrays and objects nested deeper than this are not read: the reader recurses, and the pretty
// form's indentation grows with the square of the depth.
inline constexpr int MAX_JSON_NESTING = host::MAX_JSON_DEPTH;

// Makes the root of a notes document the list it holds: the root's last "notes" member when that
// is an array, else an empty array.
void keep_notes_list(ParsedJson& parsed);

// The reader and its flags for the store's files: numbers keep their text (number_text_read.h).
using NotesReader = rapidjson::GenericReader<rapidjson::UTF8<>, rapidjson::UTF8<>>;
inline constexpr unsigned NOTES_PARSE_FLAGS = rapidjson::kParseNumbersAsStringsFlag;

// Parses JSON text already known to be UTF-8; fails with the parser's message followed by the line and column (1-based,
// columns in bytes) where parsing stopped.
host::Result<ParsedJson> parse_json_text(std::string_view text);

}  // namespace quillet
