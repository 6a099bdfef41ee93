#include "files/file_url.h"

#include "host/text.h"

namespace quillet {

namespace {

bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Length of "scheme:" at the start, or 0 when the text does not start with a scheme.
std::size_t scheme_length(std::string_view url) {
  if (url.empty() || !is_alpha(url[0])) return 0;
  for (std::size_t i = 1; i < url.size(); ++i) {
    char c = url[i];
    if (c == ':') return i + 1;
    if (!is_alpha(c) && !is_digit(c) && c != '+' && c != '-' && c != '.') return 0;
  }
  return 0;
}

// The host of an authority: without user information and port (an IPv6 literal keeps its brackets).
std::string_view authority_host(std::string_view authority) {
  if (std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  if (!authority.empty() && authority.front() == '[') {
    std::size_t close = authority.find(']');
    return close == std::string_view::npos ? authority : authority.substr(0, close + 1);
  }
  if (std::size_t colon = authority.find(':'); colon != std::string_view::npos) return authority.substr(0, colon);
  return authority;
}

// Host names are case-insensitive; URL parsing lower-cases them.
bool is_localhost(std::string_view host) { return host::lower_ascii(host) == "localhost"; }

}  // namespace

std::optional<std::string> file_url_path(std::string_view url) {
  std::size_t scheme = scheme_length(url);
  if (scheme == 0) return std::nullopt;
  std::string_view rest = url.substr(scheme);
  rest = rest.substr(0, rest.find_first_of("?#"));
  if (rest.starts_with("//")) {
    rest.remove_prefix(2);
    std::size_t slash = rest.find('/');
    std::string_view authority = rest.substr(0, slash);
    std::string_view host = authority_host(authority);
    if (!host.empty() && !is_localhost(host)) return std::nullopt;
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  }
  if (!rest.starts_with('/')) return std::nullopt;
  return host::utf8_lossy(host::percent_decode(rest));
}

}  // namespace quillet
