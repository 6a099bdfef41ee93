/*
 * Reads a sign-in callback out of raw HTTP request text. callback_query takes the query from a GET
 * request line for /callback. query_parameters then splits it on "&" and "=", decodes keys and
 * values, and keeps only code, state and error, each cut to a character limit.
 */
#include "account/callback_request.h"

#include <algorithm>
#include <vector>

#include "account/unicode_text.h"
#include "host/text.h"

namespace quillet {

std::string decode_query_component(std::string_view component) {
  std::string spaced(component);
  // Before the escapes, so that "%2B" stays a plus.
  std::replace(spaced.begin(), spaced.end(), '+', ' ');
  return host::utf8_lossy(host::percent_decode(spaced));
}

std::optional<std::string_view> callback_query(std::string_view request) {
  std::string_view line = request.substr(0, request.find('\n'));
  // The carriage return is dropped only when a newline was found, so text with no newline keeps
  // its last character.
  if (line.size() < request.size() && line.ends_with('\r')) line.remove_suffix(1);
  std::vector<std::string_view> words = split_white_space(line);
  if (words.size() < 2 || words[0] != "GET") return std::nullopt;
  std::string_view target = words[1];
  std::size_t question = target.find('?');
  // With no "?" the substr takes the whole target, so "/callback" and "/callback?x" match while
  // "/callbacks" and "/callback/x" do not.
  if (target.substr(0, question) != "/callback") return std::nullopt;
  if (question == std::string_view::npos) return std::string_view{};
  return target.substr(question + 1);
}

CallbackParams query_parameters(std::string_view query) {
  CallbackParams params;
  // The loop runs up to start == size and skips empty pieces: "code=x&&state=y" yields "code=x",
  // "" and "state=y", and only the first and last are used.
  for (std::size_t start = 0; start <= query.size();) {
    std::size_t amp = std::min(query.find('&', start), query.size());
    std::string_view piece = query.substr(start, amp - start);
    if (!piece.empty()) {
      std::size_t equals = piece.find('=');
      std::string key = decode_query_component(piece.substr(0, equals));
      std::optional<std::string>* slot = key == "code"    ? &params.code
                                         : key == "state" ? &params.state
                                         : key == "error" ? &params.error
                                                          : nullptr;
      if (slot != nullptr) {
        // A known key with no "=" gets an empty value, so a bare "error" sets error to "". Values
        // are cut by characters, not bytes.
        std::string_view raw = equals == std::string_view::npos ? std::string_view{} : piece.substr(equals + 1);
        std::string value = decode_query_component(raw);
        *slot = std::string(first_characters(value, MAX_CALLBACK_VALUE_CHARS));
      }
    }
    start = amp + 1;
  }
  return params;
}

}  // namespace quillet
