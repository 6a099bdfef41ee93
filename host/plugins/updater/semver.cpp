/*
 * Parses and orders semantic versions. parse_semver strips an optional v, validates and drops
 * build metadata after '+', splits off the pre-release at the first '-', and checks three numeric
 * core parts. compare_semver orders by the core numbers first, then by pre-release identifiers
 * through compare_identifiers.
 */
#include "updater/semver.h"

#include <algorithm>
#include <charconv>

namespace host::updater {

namespace {

bool all_digits(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool identifier_chars(std::string_view text) {
  return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
  });
}

// A numeric part: digits without a leading zero, within 64 bits.
std::optional<std::uint64_t> number(std::string_view text) {
  if (!all_digits(text) || (text.size() > 1 && text[0] == '0')) return std::nullopt;
  std::uint64_t value = 0;
  // from_chars reports a range error above 2^64-1, so such a part is rejected.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Empty parts are kept: "a..b" gives "a", "" and "b", and an empty text gives one empty part,
// which callers then reject.
std::vector<std::string_view> split_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    std::size_t dot = text.find('.', start);
    parts.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}

int compare_identifiers(const std::string& a, const std::string& b) {
  bool a_numeric = all_digits(a), b_numeric = all_digits(b);
  // Numeric identifiers have no leading zeros, so the longer one is the larger; of equal length
  // they order as texts.
  if (a_numeric && b_numeric && a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  if (a_numeric != b_numeric) return a_numeric ? -1 : 1;
  int order = a.compare(b);
  return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

int compare_numbers(std::uint64_t a, std::uint64_t b) { return a < b ? -1 : (a > b ? 1 : 0); }

}  // namespace

std::optional<SemVer> parse_semver(std::string_view text) {
  // For example, "v1.2.3-rc.1+build.5" loses the v and the build part, leaving core 1.2.3 with
  // pre-release identifiers rc and 1.
  if (!text.empty() && text[0] == 'v') text.remove_prefix(1);
  std::size_t plus = text.find('+');
  if (plus != std::string_view::npos) {
    // An empty build part, as in "1.2.3+", splits into one empty identifier and is refused.
    for (std::string_view part : split_dots(text.substr(plus + 1)))
      if (!identifier_chars(part)) return std::nullopt;
    text = text.substr(0, plus);
  }
  std::string_view pre;
  // Only the first dash splits, so "1.2.3-x-y" has pre-release "x-y", a valid identifier because
  // dashes are allowed.
  std::size_t dash = text.find('-');
  if (dash != std::string_view::npos) {
    pre = text.substr(dash + 1);
    text = text.substr(0, dash);
    if (pre.empty()) return std::nullopt;
  }
  std::vector<std::string_view> core = split_dots(text);
  if (core.size() != 3) return std::nullopt;
  SemVer version;
  auto major = number(core[0]), minor = number(core[1]), patch = number(core[2]);
  if (!major || !minor || !patch) return std::nullopt;
  version.major = *major;
  version.minor = *minor;
  version.patch = *patch;
  if (dash != std::string_view::npos) {
    for (std::string_view part : split_dots(pre)) {
      if (!identifier_chars(part)) return std::nullopt;
      // Numeric pre-release identifiers follow the same no-leading-zero rule as core numbers, so
      // "rc.01" is refused while "rc.0a" is accepted.
      if (all_digits(part) && part.size() > 1 && part[0] == '0') return std::nullopt;
      version.pre_release.emplace_back(part);
    }
  }
  return version;
}

int compare_semver(const SemVer& a, const SemVer& b) {
  if (int order = compare_numbers(a.major, b.major)) return order;
  if (int order = compare_numbers(a.minor, b.minor)) return order;
  if (int order = compare_numbers(a.patch, b.patch)) return order;
  // A release orders after every pre-release of the same version.
  if (a.pre_release.empty() || b.pre_release.empty())
    return a.pre_release.empty() == b.pre_release.empty() ? 0 : (a.pre_release.empty() ? 1 : -1);
  std::size_t shared = std::min(a.pre_release.size(), b.pre_release.size());
  for (std::size_t i = 0; i < shared; ++i)
    if (int order = compare_identifiers(a.pre_release[i], b.pre_release[i])) return order;
  // When all shared identifiers are equal, the longer list orders later: 1.0.0-alpha orders before
  // 1.0.0-alpha.1.
  return compare_numbers(a.pre_release.size(), b.pre_release.size());
}

}  // namespace host::updater
