/*
 * Decides which commands and URLs a window may use. Window labels and opener URLs are matched
 * against glob patterns, and commands are looked up in the granted set. A command also needs the
 * request's origin to equal APP_ORIGIN.
 */
#include <algorithm>

#include "host/app_context.h"

namespace host {

// Only '*' is special and matches any run, including an empty one. On a mismatch after a star, the
// star takes one more character and matching resumes: "a*c" against "abbc" retries until the final
// 'c' lines up. Trailing stars match the empty end, so "ab*" matches "ab".
bool glob_match(std::string_view pattern, std::string_view text) {
  // Iterative wildcard match with backtracking to the last '*'.
  std::size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

bool CapabilitySet::window_matches(std::string_view label) const {
  return std::any_of(window_patterns.begin(), window_patterns.end(),
                     [&](const std::string& pattern) { return glob_match(pattern, label); });
}

bool CapabilitySet::allows(std::string_view window_label, std::string_view command) const {
  // An empty list of window patterns refuses every window.
  return window_matches(window_label) && granted.find(command) != granted.end();
}

bool CapabilitySet::allows(std::string_view window_label, std::string_view origin, std::string_view command) const {
  // Any origin other than APP_ORIGIN is refused, whatever has been granted.
  return origin == APP_ORIGIN && allows(window_label, command);
}

bool CapabilitySet::defines(std::string_view command) const { return defined.find(command) != defined.end(); }

bool CapabilitySet::url_in_opener_scope(std::string_view url) const {
  return std::any_of(opener_url_scope.begin(), opener_url_scope.end(),
                     [&](const std::string& pattern) { return glob_match(pattern, url); });
}

bool CapabilitySet::may_open_url(std::string_view window_label, std::string_view origin, std::string_view url) const {
  return allows(window_label, origin, OPEN_URL_COMMAND) && url_in_opener_scope(url);
}

}  // namespace host
