/*
 * Feeds the JSON reader from a file in fixed-size pieces. FilePieces slides its buffer and reads
 * more; FilePieceStream asks it for a new piece whenever its own cursor reaches the end of the
 * held bytes.
 */
#include "store/file_piece_stream.h"

#include <algorithm>
#include <cstring>
#include <tuple>

#include "store/json_file_read.h"

namespace quillet {

std::pair<const char*, const char*> FilePieces::next(const char* at) {
  std::size_t used = static_cast<std::size_t>(at - buffer_.data());
  if (at_end_) return {at, buffer_.data() + filled_};
  std::size_t drop = used;
  // A kept offset limits the slide. For example, with base 100, keep 130 and the reader at 160,
  // only 30 bytes are dropped.
  if (keep_) drop = std::min(drop, *keep_ > base_ ? *keep_ - base_ : 0);
  std::memmove(buffer_.data(), buffer_.data() + drop, filled_ - drop);
  base_ += drop;
  filled_ -= drop;
  used -= drop;
  if (buffer_.size() - filled_ < piece_) buffer_.resize(filled_ + piece_);
  ssize_t got = read_some(fd_, buffer_.data() + filled_, piece_);
  if (got <= 0) {
    failed_ = got < 0;
    at_end_ = true;
  } else {
    std::string_view bytes(buffer_.data() + filled_, static_cast<std::size_t>(got));
    if (keep_) checksum_.add(bytes);
    utf8_.feed(bytes);
    filled_ += bytes.size();
  }
  return {buffer_.data() + used, buffer_.data() + filled_};
}

bool FilePieceStream::more() {
  std::tie(at_, end_) = pieces_->next(at_);
  return at_ != end_;
}

void FilePieceStream::skip_whitespace_across() {
  while (at_ == end_ && more()) at_ = rapidjson::SkipWhitespace_SIMD(at_, end_);
}

}  // namespace quillet
