#pragma once

#include <rapidjson/reader.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "store/text_checksum.h"
#include "store/utf8_valid.h"

namespace quillet {

// An open file read from the start in pieces of a fixed size into one buffer, each piece added to
// a checksum and a UTF-8 check as it arrives. Bytes before the reader's place are dropped at the
// next read, except those from `keep` on (at first, all), which a caller still compares.
class FilePieces {
 public:
  FilePieces(int fd, std::size_t piece) : fd_(fd), piece_(piece == 0 ? 1 : piece), buffer_(piece_) {}

  // Reads the next piece once the reader has used every byte up to `at`; the new place of `at`
  // and the end of the bytes held. At the end of the file, or after a failed read, nothing more.
  std::pair<const char*, const char*> next(const char* at);
  // The place before the first byte, for a reader that has read nothing yet.
  const char* start() const { return buffer_.data(); }
  // The file offset of a place in the buffer.
  std::size_t offset_of(const char* at) const { return base_ + static_cast<std::size_t>(at - buffer_.data()); }
  // Whether the bytes at `offset` are held and are `text`.
  bool holds(std::size_t offset, std::string_view text) const {
    if (offset < base_ || offset + text.size() > base_ + filled_) return false;
    const char* bytes = buffer_.data() + (offset - base_);
    if (text.size() > 16) return std::memcmp(bytes, text.data(), text.size()) == 0;
    for (char c : text)
      if (*bytes++ != c) return false;
    return true;
  }
  // Bytes from `offset` on are held until it moves on. Without one nothing is held, and the
  // checksum, useful only to a caller that compares the whole file, is left.
  void keep(std::optional<std::size_t> offset) { keep_ = offset; }

  bool failed() const { return failed_; }
  bool at_end() const { return at_end_; }
  std::size_t size_read() const { return base_ + filled_; }
  bool valid_utf8() const { return utf8_.valid(); }
  // The checksum of the whole file, when something has been kept all along.
  std::uint64_t checksum() const { return checksum_.value(); }

 private:
  int fd_;
  std::size_t piece_;
  std::vector<char> buffer_;
  std::size_t base_ = 0;    // file offset of buffer_[0]
  std::size_t filled_ = 0;  // bytes held from buffer_[0]
  std::optional<std::size_t> keep_ = 0;
  bool at_end_ = false;
  bool failed_ = false;
  TextChecksum checksum_;
  Utf8Pieces utf8_;
};

// The reader's input stream over FilePieces; '\0' at the end, as the reader expects. Copies are
// cheap, so the reader keeps its own in registers.
class FilePieceStream {
 public:
  using Ch = char;
  explicit FilePieceStream(FilePieces& pieces) : pieces_(&pieces), at_(pieces.start()), end_(at_) {}

  Ch Peek() { return at_ != end_ || more() ? *at_ : '\0'; }
  Ch Take() { return at_ != end_ || more() ? *at_++ : '\0'; }
  std::size_t Tell() const { return pieces_->offset_of(at_); }
  // Whether every byte of the file has been taken.
  bool exhausted() { return at_ == end_ && !more(); }
  // Skips blanks, line breaks, tabs and carriage returns, sixteen bytes at a time.
  void skip_whitespace() {
    at_ = rapidjson::SkipWhitespace_SIMD(at_, end_);
    if (at_ == end_) skip_whitespace_across();
  }
  // The reader never writes to an input stream.
  Ch* PutBegin() { return nullptr; }
  void Put(Ch) {}
  void Flush() {}
  std::size_t PutEnd(Ch*) { return 0; }

 private:
  bool more();
  void skip_whitespace_across();

  FilePieces* pieces_;
  const char* at_;
  const char* end_;
};

}  // namespace quillet

namespace rapidjson {

template <>
struct StreamTraits<quillet::FilePieceStream> {
  enum { copyOptimization = 1 };
};

template <>
inline void SkipWhitespace(quillet::FilePieceStream& stream) {
  stream.skip_whitespace();
}

}  // namespace rapidjson
