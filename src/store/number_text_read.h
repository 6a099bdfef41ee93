#pragma once

#include <rapidjson/error/error.h>

#include <cstddef>
#include <string>

#include "store/json_file_read.h"

namespace quillet {

// The store's readers take numbers of any size as their text. RapidJSON refuses a number beyond a
// double (1e309, a 400-digit integer, even 0e400) although the store only asks for the text, so
// each reader's number step is replaced by read_number_text below, for its stream and handler
// (QUILLET_NUMBERS_AS_TEXT). A malformed number is refused with the library's own error at the
// library's own place.

// The number's bytes: most fit in place, a long one goes on the heap.
class NumberTextBuffer {
 public:
  void push_back(char c) {
    if (size_ < sizeof inline_) {
      inline_[size_++] = c;
      return;
    }
    if (heap_.empty()) heap_.assign(inline_, size_);
    heap_.push_back(c);
    ++size_;
  }
  const char* data() const { return size_ <= sizeof inline_ ? inline_ : heap_.data(); }
  std::size_t size() const { return size_; }

 private:
  char inline_[48];
  std::string heap_;
  std::size_t size_ = 0;
};

// Takes one number, -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?, from the stream and hands its
// text to the handler's RawNumber, or calls `refuse` with the error and its offset.
template <class Stream, class Handler, class Refuse>
void read_number_text(Stream& is, Handler& handler, Refuse refuse) {
  const std::size_t start = is.Tell();
  NumberTextBuffer text;
  auto digit = [&] { return is.Peek() >= '0' && is.Peek() <= '9'; };
  auto digits = [&] {
    while (digit()) text.push_back(is.Take());
  };
  if (is.Peek() == '-') text.push_back(is.Take());
  if (is.Peek() == '0') {
    text.push_back(is.Take());
  } else if (digit()) {
    digits();
  } else {
    return refuse(rapidjson::kParseErrorValueInvalid, is.Tell());
  }
  if (is.Peek() == '.') {
    text.push_back(is.Take());
    if (!digit()) return refuse(rapidjson::kParseErrorNumberMissFraction, is.Tell());
    digits();
  }
  if (is.Peek() == 'e' || is.Peek() == 'E') {
    text.push_back(is.Take());
    if (is.Peek() == '+' || is.Peek() == '-') text.push_back(is.Take());
    if (!digit()) return refuse(rapidjson::kParseErrorNumberMissExponent, is.Tell());
    digits();
  }
  if (!handler.RawNumber(text.data(), static_cast<rapidjson::SizeType>(text.size()), true))
    refuse(rapidjson::kParseErrorTermination, start);
}

}  // namespace quillet

// Specialises the library reader's number step for one stream and handler, at global scope before
// the first parse with them. A member of the reader, so it may set the reader's error.
#define QUILLET_NUMBERS_AS_TEXT(Stream, Handler)                                                                   \
  template <>                                                                                                      \
  template <>                                                                                                      \
  void quillet::NotesReader::ParseNumber<quillet::NOTES_PARSE_FLAGS, Stream, Handler>(Stream & is,                 \
                                                                                      Handler & handler) {         \
    quillet::read_number_text(                                                                                     \
        is, handler, [this](rapidjson::ParseErrorCode code, std::size_t offset) { SetParseError(code, offset); }); \
  }
