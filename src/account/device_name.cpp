/*
 * Works out a device name for the account. account_device_name reads /etc/machine-info and the
 * system host name, and pretty_hostname takes the last PRETTY_HOSTNAME line from the file text.
 * choose_device_name then returns the first of the two that clean_device_name leaves non-empty
 * after UTF-8 repair, trimming and cutting to 80 characters. Each failure falls through to the
 * next source and finally to a fixed name.
 */
#include "account/device_name.h"

#include <limits.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "account/unicode_text.h"
#include "host/text.h"

namespace quillet {

namespace {

constexpr std::string_view kMachineInfo = "/etc/machine-info";
constexpr std::string_view kAsciiBlank = " \t\r";

// Trims only space, tab and CR: for "  a b " begin is 2 and the last non-blank is 4, giving
// substr(2, 3) == "a b".
std::string_view trim_ascii(std::string_view text) {
  std::size_t begin = text.find_first_not_of(kAsciiBlank);
  if (begin == std::string_view::npos) return {};
  return text.substr(begin, text.find_last_not_of(kAsciiBlank) - begin + 1);
}

// A value in the environment-file form: single quotes keep everything, double quotes and bare text
// take a backslash as escaping the next character.
std::string unquote(std::string_view value) {
  std::string out;
  char quote = 0;
  // Quotes may open and close mid-value and are dropped, so a"b c"d gives ab cd. Inside double
  // quotes, `\"` gives a quote. A trailing lone backslash is kept as it is.
  for (std::size_t i = 0; i < value.size(); ++i) {
    char c = value[i];
    if (quote == '\'') {
      if (c == '\'')
        quote = 0;
      else
        out += c;
    } else if (c == '\\' && i + 1 < value.size()) {
      out += value[++i];
    } else if (c == quote) {
      // Closes an open double quote; the closing mark itself is not copied.
      quote = 0;
    } else if (quote == 0 && (c == '"' || c == '\'')) {
      quote = c;
    } else {
      out += c;
    }
  }
  return out;
}

std::optional<std::string> read_file(std::string_view path) {
  std::ifstream file{std::string(path), std::ios::binary};
  if (!file) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(file), {});
}

std::optional<std::string> system_host_name() {
  // The buffer is zeroed and one byte is withheld from gethostname, so the result stays
  // NUL-terminated even when the name is cut.
  char name[HOST_NAME_MAX + 1] = {};
  if (::gethostname(name, sizeof name - 1) != 0) return std::nullopt;
  return std::string(name);
}

}  // namespace

std::optional<std::string> clean_device_name(std::string_view raw) {
  std::string text = host::utf8_lossy(raw);
  std::string_view name = first_characters(trim_white_space(text), MAX_DEVICE_NAME_CHARS);
  if (name.empty()) return std::nullopt;
  return std::string(name);
}

std::optional<std::string> pretty_hostname(std::string_view machine_info) {
  std::optional<std::string> found;
  while (!machine_info.empty()) {
    std::size_t end = machine_info.find('\n');
    std::string_view line = trim_ascii(machine_info.substr(0, end));
    // The line is consumed before any continue, so each line is seen once; a last line without a
    // newline empties the text and ends the loop.
    machine_info.remove_prefix(end == std::string_view::npos ? machine_info.size() : end + 1);
    if (line.empty() || line.front() == '#' || line.front() == ';') continue;
    std::size_t equals = line.find('=');
    if (equals == std::string_view::npos || trim_ascii(line.substr(0, equals)) != "PRETTY_HOSTNAME") continue;
    // Assigned on every match, so a later PRETTY_HOSTNAME line wins. Trimming happens before
    // unquoting, so spaces inside quotes survive.
    found = unquote(trim_ascii(line.substr(equals + 1)));
  }
  return found;
}

std::string choose_device_name(const std::optional<std::string>& pretty, const std::optional<std::string>& host) {
  for (const std::optional<std::string>& raw : {pretty, host}) {
    if (!raw) continue;
    // A pretty name of only white space cleans to none, so the host name is tried next.
    if (std::optional<std::string> name = clean_device_name(*raw)) return *name;
  }
  return std::string(FALLBACK_DEVICE_NAME);
}

std::string account_device_name() {
  std::optional<std::string> info = read_file(kMachineInfo);
  // An unreadable file loses only the pretty name; the host name is still tried.
  return choose_device_name(info ? pretty_hostname(*info) : std::nullopt, system_host_name());
}

}  // namespace quillet
