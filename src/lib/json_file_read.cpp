#include "lib/json_file_read.h"

#include <fcntl.h>
#include <rapidjson/error/en.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>

#include "host/unique_fd.h"
#include "lib/utf8_valid.h"

namespace quillet {

namespace {

host::Error system_error(int error) { return host::fail(std::strerror(error)); }

// Full precision so every double reads back as the value that was written.
constexpr unsigned kParseFlags = rapidjson::kParseFullPrecisionFlag;

std::string parse_error_text(const std::string& text, rapidjson::ParseErrorCode code, std::size_t offset) {
  std::string message = rapidjson::GetParseError_En(code);
  if (!message.empty() && message.back() == '.') message.pop_back();
  offset = std::min(offset, text.size());
  std::string_view before(text.data(), offset);
  std::size_t line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.end(), '\n'));
  std::size_t line_start = before.rfind('\n');
  std::size_t column = offset - (line_start == std::string_view::npos ? 0 : line_start + 1) + 1;
  return message + " at line " + std::to_string(line) + " column " + std::to_string(column);
}

}  // namespace

host::Result<std::string> read_utf8_file(const std::filesystem::path& path) {
  host::UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.valid()) return system_error(errno);
  struct stat info;
  if (::fstat(fd.get(), &info) != 0) return system_error(errno);
  std::string text;
  // Sized from the metadata, then read to the end, so a file that changes size still reads whole.
  text.resize(info.st_size > 0 ? static_cast<std::size_t>(info.st_size) : 0);
  std::size_t filled = 0;
  for (;;) {
    if (filled == text.size()) text.resize(text.size() + 65536);
    ssize_t got = ::read(fd.get(), text.data() + filled, text.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      return system_error(errno);
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  text.resize(filled);
  if (!is_valid_utf8(text)) return host::fail("the file's content is not valid UTF-8");
  return text;
}

host::Result<host::JsonDocument> parse_json_text(const std::string& text) {
  host::JsonDocument document;
  // Parsing stops at a NUL byte; JSON text has none, so one before the end is an error there.
  document.Parse<kParseFlags>(text.c_str());
  if (document.HasParseError())
    return host::fail(parse_error_text(text, document.GetParseError(), document.GetErrorOffset()));
  std::size_t parsed = std::strlen(text.c_str());
  if (parsed < text.size())
    return host::fail(parse_error_text(text, rapidjson::kParseErrorDocumentRootNotSingular, parsed));
  return document;
}

}  // namespace quillet
