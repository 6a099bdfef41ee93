/*
 * Reads typed members of a command's JSON object arguments. An absent or null member reads as
 * none, or as false for booleans. A member of the wrong type becomes an invalid-argument error
 * that names the command and the key.
 */
#include "common/plugin_args.h"

namespace host::plugin_args {

const JsonValue* member(const CommandRequest& request, const char* key) {
  // A raw-body request, or JSON that is not an object, has no members, so every key reads as
  // absent.
  if (request.raw || !request.json.IsObject()) return nullptr;
  auto found = request.json.FindMember(key);
  if (found == request.json.MemberEnd() || found->value.IsNull()) return nullptr;
  return &found->value;
}

Result<std::optional<std::string>> optional_string(const CommandRequest& request, const char* key) {
  const JsonValue* value = member(request, key);
  if (value == nullptr) return std::optional<std::string>();
  if (!json_is_text(*value)) return fail(invalid_args_error(request.command, key, "expected a string"));
  return std::optional<std::string>(std::string(value->GetString(), value->GetStringLength()));
}

Result<std::string> required_string(const CommandRequest& request, const char* key) {
  Result<std::optional<std::string>> value = optional_string(request, key);
  if (!value) return fail(value.error());
  // Null and absent both arrive here as none through member, so {"path": null} is reported as a
  // missing key.
  if (!value.value()) return fail(invalid_args_error(request.command, key, "missing required key"));
  return std::move(*value.value());
}

Result<bool> optional_bool(const CommandRequest& request, const char* key) {
  const JsonValue* value = member(request, key);
  // Callers cannot tell an absent key from an explicit false.
  if (value == nullptr) return false;
  if (!value->IsBool()) return fail(invalid_args_error(request.command, key, "expected a boolean"));
  return value->GetBool();
}

}  // namespace host::plugin_args
