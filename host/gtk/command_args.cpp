/*
 * Reads typed members from a request's JSON object argument. Each getter goes through member,
 * which fails for a raw request, a non-object argument or an absent key. The getter then checks
 * the member's type and names the key in its error.
 */
#include "command_args.h"

#include <charconv>
#include <cmath>

namespace host::gtk {

namespace {

Result<const JsonValue*> member(const CommandRequest& request, const char* key) {
  if (request.raw || !request.json.IsObject() || !request.json.HasMember(key))
    return fail(invalid_args_error(request.command, key, "missing required key"));
  return &request.json[key];
}

}  // namespace

Result<std::string> string_arg(const CommandRequest& request, const char* key) {
  Result<const JsonValue*> value = member(request, key);
  if (!value) return fail(value.error());
  if (!json_is_text(*value.value())) return fail(invalid_args_error(request.command, key, "expected a string"));
  // Built from the pointer and the length, so NUL bytes inside the string are kept.
  return std::string(value.value()->GetString(), value.value()->GetStringLength());
}

Result<bool> bool_arg(const CommandRequest& request, const char* key) {
  Result<const JsonValue*> value = member(request, key);
  if (!value) return fail(value.error());
  if (!value.value()->IsBool()) return fail(invalid_args_error(request.command, key, "expected a boolean"));
  return value.value()->GetBool();
}

Result<double> number_arg(const CommandRequest& request, const char* key) {
  Result<const JsonValue*> value = member(request, key);
  if (!value) return fail(value.error());
  double number = NAN;
  // A number that carries its source text is parsed from that text. If from_chars rejects it or it
  // is out of range, number is left untouched. A value that is not a number also leaves NaN, which
  // fails the finiteness check along with infinities.
  if (std::optional<std::string_view> text = json_number_text(*value.value())) {
    std::from_chars(text->data(), text->data() + text->size(), number);
  } else if (value.value()->IsNumber()) {
    number = value.value()->GetDouble();
  }
  if (!std::isfinite(number)) return fail(invalid_args_error(request.command, key, "expected a number"));
  return number;
}

const JsonValue* optional_arg(const CommandRequest& request, const char* key) {
  // Unlike member, an absent key or a non-object argument is not an error here.
  if (request.raw || !request.json.IsObject() || !request.json.HasMember(key)) return nullptr;
  return &request.json[key];
}

}  // namespace host::gtk
