/*
 * Serializes a JSON value as pretty text with two-space indents or as compact text. Object members
 * are always written sorted by name bytes, and a duplicated name is written once. Strings that
 * number_text recognizes go out as bare number text; other numbers go out in shortest round-trip
 * form. The Writer appends through a TextAppender into the caller's string. When given a drain, it
 * hands text over in pieces of at least 256 KiB, checking every 64 elements or members.
 */
#include "store/json_file_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <string_view>
#include <vector>

#include "store/json_text_append.h"
#include "store/number_text.h"

namespace quillet {

namespace {

using Member = host::JsonValue::Member;

std::string_view name_of(const Member& member) { return {member.name.GetString(), member.name.GetStringLength()}; }

// std::string_view compares as unsigned bytes (char_traits<char> uses memcmp).
bool name_less(const Member* a, const Member* b) { return name_of(*a) < name_of(*b); }

// Shortest text that reads back as the same double; "e+05" becomes "e5", and a whole number keeps a
// ".0" so it reads back as a double.
char* format_double(double d, char* first, char* last) {
  char* end = std::to_chars(first, last, d).ptr;
  char* e = std::find(first, end, 'e');
  // With no exponent, a text like "3" gains ".0" so that it reads back as a double; "2.5" is left
  // as it is.
  if (e == end) {
    if (std::find(first, end, '.') == end) {
      *end++ = '.';
      *end++ = '0';
    }
    return end;
  }
  char* digits = e + 1;
  char* from = digits;
  if (*from == '+') {
    ++from;
  } else if (*from == '-') {
    ++digits;
    ++from;
  }
  while (from + 1 < end && *from == '0') ++from;
  // The exponent digits shift left over the dropped '+' and leading zeros, with one digit always
  // kept: "1e+05" becomes "1e5" and "1e-07" becomes "1e-7". The returned pointer is the shortened
  // end.
  return std::copy(from, end, digits);
}

void append_number(TextAppender& out, const host::JsonValue& value) {
  char buffer[40];
  char* end;
  if (value.IsDouble()) {
    double d = value.GetDouble();
    // Parsed JSON never holds these; JSON has no form for them.
    if (!std::isfinite(d)) {
      out.append("null", 4);
      return;
    }
    end = format_double(d, buffer, buffer + sizeof buffer);
  } else if (value.IsUint64()) {
    end = std::to_chars(buffer, buffer + sizeof buffer, value.GetUint64()).ptr;
  } else {
    end = std::to_chars(buffer, buffer + sizeof buffer, value.GetInt64()).ptr;
  }
  out.append(buffer, static_cast<std::size_t>(end - buffer));
}

constexpr std::size_t kPiece = 256 * 1024;

template <bool Pretty>
class Writer {
 public:
  Writer(std::string& out, const TextDrain* drain) : out_(out), drain_(drain) {}
  // The destructor's flush is what puts the last buffered text into the caller's string. The
  // public functions use temporaries that end with their full expression, so that string is
  // complete before it is read.
  ~Writer() { out_.flush(); }

  void value(const host::JsonValue& value, int level) {
    switch (value.GetType()) {
      case rapidjson::kNullType:
        out_.append("null", 4);
        break;
      case rapidjson::kFalseType:
        out_.append("false", 5);
        break;
      case rapidjson::kTrueType:
        out_.append("true", 4);
        break;
      case rapidjson::kStringType:
        // Such strings are written unquoted, exactly as number_text gives them.
        if (auto number = number_text(value)) {
          out_.append(*number);
        } else {
          append_json_string(out_, value.GetString(), value.GetStringLength());
        }
        break;
      case rapidjson::kNumberType:
        append_number(out_, value);
        break;
      case rapidjson::kArrayType:
        array(value, level);
        break;
      case rapidjson::kObjectType:
        object(value, level);
        break;
    }
  }

 private:
  void maybe_drain() {
    // The size is checked only on every 64th call. With no drain, the whole text stays in the
    // caller's string.
    if (drain_ == nullptr || ++since_drain_check_ < kDrainCheckEvery) return;
    since_drain_check_ = 0;
    std::string& text = out_.flush();
    // Below 256 KiB the text is left to grow; at or past it, the drain takes all of it and the
    // string is emptied for reuse.
    if (text.size() >= kPiece) {
      (*drain_)(text);
      text.clear();
    }
  }

  void newline(int level) {
    if constexpr (Pretty) {
      static constexpr std::string_view kSpaces =
          "                                                                                ";
      out_.push_back('\n');
      // Level 3 gives 6 spaces. Widths beyond the 80-space run are written in chunks, so level 50
      // gives 80 spaces and then 20.
      std::size_t width = static_cast<std::size_t>(level) * 2;
      while (width > kSpaces.size()) {
        out_.append(kSpaces);
        width -= kSpaces.size();
      }
      out_.append(kSpaces.data(), width);
    }
  }

  void array(const host::JsonValue& value, int level) {
    if (value.Empty()) {
      out_.append("[]", 2);
      return;
    }
    out_.push_back('[');
    bool first = true;
    for (const host::JsonValue& element : value.GetArray()) {
      if (!first) out_.push_back(',');
      first = false;
      newline(level + 1);
      this->value(element, level + 1);
      maybe_drain();
    }
    newline(level);
    out_.push_back(']');
  }

  void member(const Member& m, int level, bool first) {
    if (!first) out_.push_back(',');
    newline(level + 1);
    append_json_string(out_, m.name.GetString(), m.name.GetStringLength());
    if constexpr (Pretty) {
      out_.append(": ", 2);
    } else {
      out_.push_back(':');
    }
    value(m.value, level + 1);
    maybe_drain();
  }

  void object(const host::JsonValue& value, int level) {
    if (value.ObjectEmpty()) {
      out_.append("{}", 2);
      return;
    }
    out_.push_back('{');
    const Member* begin = &*value.MemberBegin();
    const Member* end = begin + value.MemberCount();
    // Files this store wrote are already in order: no copy, no sort.
    bool ordered = true;
    // Only strictly increasing names count as ordered, so any duplicate name sends the object down
    // the sorting path, where the duplicate is removed.
    for (const Member* m = begin + 1; m < end && ordered; ++m) ordered = name_of(m[-1]) < name_of(*m);
    if (ordered) {
      for (const Member* m = begin; m < end; ++m) member(*m, level, m == begin);
    } else {
      // Sorted pointers in a shared scratch list; nested objects use the space after them, so
      // only indices stay valid across the recursion.
      std::size_t start = scratch_.size();
      for (const Member* m = begin; m < end; ++m) scratch_.push_back(m);
      std::stable_sort(scratch_.begin() + static_cast<std::ptrdiff_t>(start), scratch_.end(), name_less);
      std::size_t stop = scratch_.size();
      bool first = true;
      for (std::size_t i = start; i < stop; ++i) {
        // Among equal names, only the last in the sorted run is written. Because the sort is
        // stable, that is the member appearing last in the object.
        if (i + 1 < stop && name_of(*scratch_[i]) == name_of(*scratch_[i + 1])) continue;
        member(*scratch_[i], level, first);
        first = false;
      }
      // Shrinking back to `start` frees this object's slots for the caller's later siblings.
      scratch_.resize(start);
    }
    newline(level);
    out_.push_back('}');
  }

  // Elements and members written between looks at the text's size.
  static constexpr int kDrainCheckEvery = 64;

  TextAppender out_;
  const TextDrain* drain_;
  int since_drain_check_ = 0;
  std::vector<const Member*> scratch_;
};

}  // namespace

void append_pretty_json(std::string& out, const host::JsonValue& value, int level, const TextDrain& drain) {
  Writer<true>(out, drain ? &drain : nullptr).value(value, level);
}

std::string pretty_json_text(const host::JsonValue& value) {
  std::string out;
  append_pretty_json(out, value, 0);
  return out;
}

std::string sorted_compact_json(const host::JsonValue& value) {
  std::string out;
  // The compact form never drains, so the whole text is built in memory.
  Writer<false>(out, nullptr).value(value, 0);
  return out;
}

}  // namespace quillet
