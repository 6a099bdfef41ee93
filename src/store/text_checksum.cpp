/*
 * Hashes text in 32-byte blocks, each split into four 8-byte words that feed four running lanes.
 * add buffers any partial block so piece boundaries don't change the result, and value folds the
 * zero-padded tail and the total length into the lanes without changing state, so more text can be
 * added afterwards.
 */
#include "store/text_checksum.h"

#include <algorithm>
#include <cstring>

namespace quillet {

namespace {

constexpr std::uint64_t kMultiplier = 0x9FB21C651E98DF25u;

std::uint64_t mix(std::uint64_t lane, std::uint64_t word) {
  // Multiplication only carries bits upward, so xoring the high half down lets the upper bits
  // reach the lower ones too.
  lane = (lane ^ word) * kMultiplier;
  return lane ^ (lane >> 32);
}

std::uint64_t word_at(const unsigned char* bytes) {
  std::uint64_t word;
  // memcpy reads the word at any alignment, in the machine's byte order.
  std::memcpy(&word, bytes, sizeof word);
  return word;
}

}  // namespace

// Four independent lanes, so the multiplications overlap.
void TextChecksum::block(const unsigned char* bytes) {
  for (int lane = 0; lane < 4; ++lane) lanes_[lane] = mix(lanes_[lane], word_at(bytes + 8 * lane));
}

void TextChecksum::add(std::string_view text) {
  auto bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t size = text.size();
  total_ += size;
  // Example: adding 3 bytes and then 40 fills pending to 32, runs one block and keeps 11, just as
  // a single add of 43 would.
  if (pending_size_ > 0) {
    std::size_t take = std::min(size, sizeof pending_ - pending_size_);
    std::memcpy(pending_ + pending_size_, bytes, take);
    pending_size_ += take;
    bytes += take;
    size -= take;
    if (pending_size_ < sizeof pending_) return;
    block(pending_);
    pending_size_ = 0;
  }
  for (; size >= sizeof pending_; bytes += sizeof pending_, size -= sizeof pending_) block(bytes);
  std::memcpy(pending_, bytes, size);
  pending_size_ = size;
}

std::uint64_t TextChecksum::value() const {
  unsigned char tail[32] = {};
  std::memcpy(tail, pending_, pending_size_);
  // Starting from the byte count keeps apart texts that the zero padding would otherwise merge:
  // "a" and "a\0" give totals 1 and 2.
  std::uint64_t result = total_;
  for (int lane = 0; lane < 4; ++lane) result = mix(result, mix(lanes_[lane], word_at(tail + 8 * lane)));
  return result;
}

}  // namespace quillet
