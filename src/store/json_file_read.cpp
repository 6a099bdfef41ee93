#include "store/json_file_read.h"

#include <fcntl.h>
#include <rapidjson/encodedstream.h>
#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "host/unique_fd.h"
#include "store/number_text.h"
#include "store/number_text_read.h"
#include "store/utf8_valid.h"

namespace quillet {

namespace {

host::Error system_error(int error) { return host::fail(std::strerror(error)); }

// Builds the document from the parser's events, numbers as their marked text. Refuses what the
// parser itself lets through: a lone low-surrogate escape, which decodes to bytes that are not
// UTF-8, and nesting beyond MAX_JSON_NESTING.
class NumberTextHandler {
 public:
  explicit NumberTextHandler(host::JsonDocument& document) : document_(document) {}
  // Why the handler stopped the parse, if it did.
  const char* refusal() const { return refusal_; }
  bool Null() { return document_.Null(); }
  bool Bool(bool b) { return document_.Bool(b); }
  bool Int(int i) { return document_.Int(i); }
  bool Uint(unsigned i) { return document_.Uint(i); }
  bool Int64(std::int64_t i) { return document_.Int64(i); }
  bool Uint64(std::uint64_t i) { return document_.Uint64(i); }
  bool Double(double d) { return document_.Double(d); }
  bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
    marked_.assign(1, NUMBER_TEXT_MARK);
    marked_.append(text, length);
    // Copied into the document's pool, so copies of the document own their numbers too.
    return document_.String(marked_.data(), static_cast<rapidjson::SizeType>(marked_.size()), true);
  }
  bool String(const char* text, rapidjson::SizeType length, bool copy) {
    return is_text(text, length) && document_.String(text, length, copy);
  }
  bool StartObject() { return enter() && document_.StartObject(); }
  bool Key(const char* text, rapidjson::SizeType length, bool copy) {
    return is_text(text, length) && document_.Key(text, length, copy);
  }
  bool EndObject(rapidjson::SizeType count) {
    --depth_;
    return document_.EndObject(count);
  }
  bool StartArray() { return enter() && document_.StartArray(); }
  bool EndArray(rapidjson::SizeType count) {
    --depth_;
    return document_.EndArray(count);
  }

 private:
  bool enter() {
    if (++depth_ <= MAX_JSON_NESTING) return true;
    refusal_ = "recursion limit exceeded";
    return false;
  }
  bool is_text(const char* text, rapidjson::SizeType length) {
    if (host::decoded_is_utf8({text, length})) return true;
    refusal_ = rapidjson::GetParseError_En(rapidjson::kParseErrorStringUnicodeSurrogateInvalid);
    return false;
  }

  host::JsonDocument& document_;
  std::string marked_;
  int depth_ = 0;
  const char* refusal_ = nullptr;
};

using TextStream = rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream>;

}  // namespace
}  // namespace quillet

QUILLET_NUMBERS_AS_TEXT(quillet::TextStream, quillet::NumberTextHandler)

namespace quillet {
namespace {

// A document takes at most about 3.3 times its compact text; memory never touched costs nothing.
constexpr std::size_t kPoolPerTextByte = 4;
constexpr std::size_t kPoolMinimum = 64 * 1024;
// Chunks beyond the first block, should a document need more.
constexpr std::size_t kPoolChunk = 1024 * 1024;

std::string parse_error_text(std::string_view text, std::string message, std::size_t offset) {
  if (!message.empty() && message.back() == '.') message.pop_back();
  offset = std::min(offset, text.size());
  std::string_view before = text.substr(0, offset);
  std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  std::size_t line_start = before.rfind('\n');
  std::size_t column = offset - (line_start == std::string_view::npos ? 0 : line_start + 1) + 1;
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

}  // namespace

ssize_t read_some(int fd, char* into, std::size_t size) {
  for (;;) {
    ssize_t got = ::read(fd, into, size);
    if (got >= 0 || errno != EINTR) return got;
  }
}

host::Result<FileText> read_whole_file(const std::filesystem::path& path) {
  host::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return system_error(errno);
  struct stat info;
  if (::fstat(fd.get(), &info) != 0) return system_error(errno);
  // Sized from the metadata with room to spare, then read to the end, so a file that grows while
  // it is read still reads whole.
  auto memory = LargeBuffer::allocate(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)) + 4096);
  if (!memory) return host::fail(memory.error());
  LargeBuffer buffer = std::move(memory).value();
  std::size_t filled = 0;
  for (;;) {
    if (filled == buffer.size()) {
      auto larger = LargeBuffer::allocate(buffer.size() * 2);
      if (!larger) return host::fail(larger.error());
      std::memcpy(larger.value().data(), buffer.data(), filled);
      buffer = std::move(larger).value();
    }
    ssize_t got = read_some(fd.get(), buffer.data() + filled, buffer.size() - filled);
    if (got < 0) return system_error(errno);
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  return FileText(std::move(buffer), filled);
}

host::Result<FileText> read_utf8_file(const std::filesystem::path& path) {
  auto text = read_whole_file(path);
  if (text && !is_valid_utf8(text.value().view())) return host::fail("the file's content is not valid UTF-8");
  return text;
}

void keep_notes_list(ParsedJson& parsed) {
  host::JsonValue& root = parsed.document();
  host::JsonValue* notes = nullptr;
  if (root.IsObject()) {
    for (auto& member : root.GetObject())
      if (std::string_view(member.name.GetString(), member.name.GetStringLength()) == "notes") notes = &member.value;
  }
  // The array becomes the root; its values stay in the document's own allocator.
  host::JsonValue array(rapidjson::kArrayType);
  if (notes != nullptr && notes->IsArray()) array.Swap(*notes);
  root.Swap(array);
}

host::Result<ParsedJson> parse_json_text(std::string_view text) {
  auto memory = LargeBuffer::allocate(std::max(text.size() * kPoolPerTextByte, kPoolMinimum));
  if (!memory) return host::fail(memory.error());
  auto pool =
      std::make_unique<rapidjson::MemoryPoolAllocator<>>(memory.value().data(), memory.value().size(), kPoolChunk);
  auto document = std::make_unique<host::JsonDocument>(pool.get());
  // The parser takes a NUL as the end of the text; JSON text has none, so one is an error there.
  NotesReader reader;
  const char* refusal = nullptr;
  auto parse = [&](host::JsonDocument& target) {
    rapidjson::MemoryStream bytes(text.data(), text.size());
    TextStream stream(bytes);
    NumberTextHandler handler(target);
    bool parsed = !reader.Parse<NOTES_PARSE_FLAGS>(stream, handler).IsError();
    refusal = handler.refusal();
    return parsed;
  };
  document->Populate(parse);
  if (reader.HasParseError()) {
    std::string message = refusal != nullptr ? refusal : rapidjson::GetParseError_En(reader.GetParseErrorCode());
    return host::fail(parse_error_text(text, std::move(message), reader.GetErrorOffset()));
  }
  if (auto nul = text.find('\0'); nul != std::string_view::npos)
    return host::fail(
        parse_error_text(text, rapidjson::GetParseError_En(rapidjson::kParseErrorDocumentRootNotSingular), nul));
  return ParsedJson(std::move(memory).value(), std::move(pool), std::move(document));
}

}  // namespace quillet
