/*
 * Reads typed arguments from a command request's JSON payload. lookup finds a key or reports it
 * absent. Each public reader checks the value's type and turns a mismatch into the framework's
 * invalid-arguments error, naming command and key. parse_geo accepts a window geometry either as a
 * four-element array or as an object with x, y, w and h. Type names in the messages come from
 * json_type_name.
 */
#include "commands/command_args.h"

#include <cstdint>

namespace quillet {

namespace {

std::string json_type_name(const host::JsonValue& value) {
  if (value.IsNull()) return "null";
  if (value.IsBool()) return "boolean";
  // Integers that fit in 64 bits, and values host::json_number_text accepts, are named "integer";
  // any other number falls through to "number".
  if (value.IsInt64() || value.IsUint64() || host::json_number_text(value)) return "integer";
  if (value.IsNumber()) return "number";
  if (value.IsString()) return "string";
  if (value.IsArray()) return "array";
  return "object";
}

// Every reader's message passes through here, so each names the command and the key.
host::Error invalid(const host::CommandRequest& request, std::string_view key, std::string_view reason) {
  return host::fail(host::invalid_args_error(request.command, key, reason));
}

// The value under the key, or null when the key is absent; raw bytes are an error.
host::Result<const host::JsonValue*> lookup(const host::CommandRequest& request, std::string_view key) {
  // Checked before the payload, so raw bytes fail even for optional keys.
  if (request.raw) return invalid(request, key, "raw bytes where a JSON value was expected");
  const host::JsonValue& payload = request.json;
  // A payload that is not an object, such as an array or null, reports every key as absent;
  // optional readers then give none and required ones "missing required key".
  if (!payload.IsObject()) return static_cast<const host::JsonValue*>(nullptr);
  auto member = payload.FindMember(host::JsonValue(rapidjson::StringRef(key.data(), key.size())));
  if (member == payload.MemberEnd()) return static_cast<const host::JsonValue*>(nullptr);
  return &member->value;
}

constexpr std::string_view kFields[] = {"x", "y", "w", "h"};

// A JSON integer (no fraction, no exponent) within the field's range.
bool geo_field_in_range(std::size_t index, const host::JsonValue& value) {
  // RapidJSON marks a number written with a fraction or exponent as double, so 10.0 and 1e1 are
  // refused even though they are whole.
  if (!value.IsNumber() || value.IsDouble()) return false;
  // x and y (indices 0 and 1) must fit a signed 32-bit int and may be negative; w and h must fit
  // an unsigned 32-bit int, so a width of -1 fails.
  if (index < 2) return value.IsInt();
  return value.IsUint();
}

host::Result<Geo> geo_from_fields(const host::JsonValue* fields[4]) {
  for (std::size_t i = 0; i < 4; ++i) {
    // The first bad field in x, y, w, h order decides the message. Its JSON text is quoted back,
    // e.g. "invalid value -5 for `w`, expected struct Geo".
    if (!geo_field_in_range(i, *fields[i])) {
      host::Result<std::string> text = host::to_json(*fields[i]);
      if (!text) return host::fail(text.error());
      return host::fail("invalid value " + text.value() + " for `" + std::string(kFields[i]) +
                        "`, expected struct Geo");
    }
  }
  // The range checks above make each getter match its field's type.
  return Geo{fields[0]->GetInt(), fields[1]->GetInt(), fields[2]->GetUint(), fields[3]->GetUint()};
}

host::Result<Geo> parse_geo(const host::JsonValue& value) {
  const host::JsonValue* fields[4] = {};
  if (value.IsArray()) {
    auto length = value.Size();
    // Short and long arrays get different texts: [1,2,3] gives "invalid length 3, expected struct
    // Geo with 4 elements".
    if (length < 4)
      return host::fail("invalid length " + std::to_string(length) + ", expected struct Geo with 4 elements");
    if (length > 4) return host::fail("invalid length " + std::to_string(length) + ", expected struct Geo");
    for (rapidjson::SizeType i = 0; i < 4; ++i) fields[i] = &value[i];
    return geo_from_fields(fields);
  }
  if (value.IsObject()) {
    // Extra members of an object are ignored. Only a missing one of the four keys fails, and the
    // first missing key in order is the one named.
    for (std::size_t i = 0; i < 4; ++i) {
      auto member = value.FindMember(host::JsonValue(rapidjson::StringRef(kFields[i].data(), kFields[i].size())));
      if (member == value.MemberEnd())
        return host::fail("missing field `" + std::string(kFields[i]) + "`, expected struct Geo");
      fields[i] = &member->value;
    }
    return geo_from_fields(fields);
  }
  // Strings, booleans, numbers and null end here; read_optional_geo filters out null before
  // calling.
  return host::fail("invalid type " + json_type_name(value) + ", expected struct Geo");
}

}  // namespace

host::Result<std::string> read_text(const host::CommandRequest& request, std::string_view key) {
  auto found = lookup(request, key);
  if (!found) return host::fail(found.error());
  const host::JsonValue* value = found.value();
  // An absent key fails here. A null value goes on to the type check and fails as "invalid type
  // null".
  if (value == nullptr) return invalid(request, key, "missing required key");
  if (!host::json_is_text(*value))
    return invalid(request, key, "invalid type " + json_type_name(*value) + ", expected a string");
  // The length is passed explicitly, so a string holding NUL characters keeps its full content.
  return std::string(value->GetString(), value->GetStringLength());
}

host::Result<host::JsonDocument> read_any(const host::CommandRequest& request, std::string_view key) {
  auto found = lookup(request, key);
  if (!found) return host::fail(found.error());
  if (found.value() == nullptr) return invalid(request, key, "missing required key");
  // A deep copy into a document with its own allocator, so the result does not depend on the
  // request's payload.
  host::JsonDocument copy;
  copy.CopyFrom(*found.value(), copy.GetAllocator());
  return copy;
}

host::Result<std::optional<std::string>> read_optional_text(const host::CommandRequest& request, std::string_view key) {
  auto found = lookup(request, key);
  if (!found) return host::fail(found.error());
  const host::JsonValue* value = found.value();
  // Unlike read_text, absent and null both give none rather than an error.
  if (value == nullptr || value->IsNull()) return std::optional<std::string>();
  if (!host::json_is_text(*value))
    return invalid(request, key, "invalid type " + json_type_name(*value) + ", expected a string");
  return std::optional<std::string>(std::string(value->GetString(), value->GetStringLength()));
}

host::Result<std::optional<bool>> read_optional_flag(const host::CommandRequest& request, std::string_view key) {
  auto found = lookup(request, key);
  if (!found) return host::fail(found.error());
  const host::JsonValue* value = found.value();
  if (value == nullptr || value->IsNull()) return std::optional<bool>();
  // Only JSON true or false pass; 0, 1 and "true" fail.
  if (!value->IsBool()) return invalid(request, key, "invalid type " + json_type_name(*value) + ", expected a boolean");
  return std::optional<bool>(value->GetBool());
}

host::Result<std::optional<Geo>> read_optional_geo(const host::CommandRequest& request, std::string_view key) {
  auto found = lookup(request, key);
  if (!found) return host::fail(found.error());
  const host::JsonValue* value = found.value();
  if (value == nullptr || value->IsNull()) return std::optional<Geo>();
  host::Result<Geo> geo = parse_geo(*value);
  // The geometry's message becomes the reason, so the final text names both the argument key and
  // the Geo field.
  if (!geo) return invalid(request, key, geo.error());
  return std::optional<Geo>(geo.value());
}

}  // namespace quillet
