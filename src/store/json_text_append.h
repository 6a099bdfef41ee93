#pragma once

#include <array>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace quillet {

// Collects the many small pieces of a text in a local block and hands them to the string in large
// appends.
class TextAppender {
 public:
  explicit TextAppender(std::string& out) : out_(out) {}
  TextAppender(const TextAppender&) = delete;
  TextAppender& operator=(const TextAppender&) = delete;

  void push_back(char c) {
    if (used_ == kSize) flush();
    block_[used_++] = c;
  }
  void append(const char* text, std::size_t length) {
    if (length > kSize - used_) {
      flush();
      if (length > kSize / 2) {
        out_.append(text, length);
        return;
      }
    }
    std::memcpy(block_ + used_, text, length);
    used_ += length;
  }
  void append(std::string_view text) { append(text.data(), text.size()); }
  // Bytes appended so far.
  std::size_t size() const { return out_.size() + used_; }
  // The text so far, all in the string.
  std::string& flush() {
    out_.append(block_, used_);
    used_ = 0;
    return out_;
  }

 private:
  static constexpr std::size_t kSize = 16 * 1024;
  std::string& out_;
  std::size_t used_ = 0;
  char block_[kSize];
};

// 0: copy as is; 1: escape.
inline constexpr auto kJsonEscapeTable = [] {
  std::array<unsigned char, 256> table{};
  for (int c = 0; c < 0x20; ++c) table[c] = 1;
  table['"'] = 1;
  table['\\'] = 1;
  return table;
}();

// Appends the store's form of a JSON string: only '"', '\' and controls below U+0020 escaped. `Out`
// is a TextAppender or a std::string.
template <class Out>
void append_json_string(Out& out, const char* text, std::size_t length) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.push_back('"');
  std::size_t run = 0;
  for (std::size_t i = 0; i < length; ++i) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (!kJsonEscapeTable[byte]) continue;
    out.append(text + run, i - run);
    run = i + 1;
    switch (byte) {
      case '"':
        out.append("\\\"", 2);
        break;
      case '\\':
        out.append("\\\\", 2);
        break;
      case '\b':
        out.append("\\b", 2);
        break;
      case '\t':
        out.append("\\t", 2);
        break;
      case '\n':
        out.append("\\n", 2);
        break;
      case '\f':
        out.append("\\f", 2);
        break;
      case '\r':
        out.append("\\r", 2);
        break;
      default: {
        const char escape[6] = {'\\', 'u', '0', '0', kHex[byte >> 4], kHex[byte & 0xF]};
        out.append(escape, 6);
      }
    }
  }
  out.append(text + run, length - run);
  out.push_back('"');
}

}  // namespace quillet
