/*
 * Turns an update feed JSON document into an UpdateFeed for one platform. parse_update_feed checks
 * the required version and the optional notes and pub_date. It then looks for url and signature
 * under platforms[platform_key], falling back to the top level, and finally stores the whole
 * document re-serialised. The helpers find members by key and tell absent fields apart from
 * malformed ones.
 */
#include "updater/update_feed.h"

#include "host/json.h"

namespace host::updater {

namespace {

constexpr std::string_view kUnreadable = "the update feed is not readable: ";

const JsonValue* find(const JsonValue& object, std::string_view key) {
  // The lookup uses an explicit length, so keys need no terminating NUL.
  auto member = object.FindMember(JsonValue(key.data(), static_cast<rapidjson::SizeType>(key.size())));
  return member == object.MemberEnd() ? nullptr : &member->value;
}

// A text member that may be absent or null; anything else is an error.
Result<std::optional<std::string>> optional_text(const JsonValue& object, std::string_view key) {
  const JsonValue* value = find(object, key);
  if (value == nullptr || value->IsNull()) return std::optional<std::string>();
  if (!json_is_text(*value)) return fail(std::string(kUnreadable) + "`" + std::string(key) + "` is not a text");
  return std::optional<std::string>(std::string(value->GetString(), value->GetStringLength()));
}

struct Entry {
  std::string url, signature;
};

// `url` and `signature`, both non-empty texts; none when the object has neither.
Result<std::optional<Entry>> read_entry(const JsonValue& object, std::string_view where) {
  const JsonValue* url = find(object, "url");
  const JsonValue* signature = find(object, "signature");
  // Neither field present means this object carries no entry, which lets the caller fall back; one
  // present without the other is an error.
  if (url == nullptr && signature == nullptr) return std::optional<Entry>();
  if (url == nullptr || !json_is_text(*url) || url->GetStringLength() == 0)
    return fail(std::string(kUnreadable) + std::string(where) + " has no `url`");
  if (signature == nullptr || !json_is_text(*signature) || signature->GetStringLength() == 0)
    return fail(std::string(kUnreadable) + std::string(where) + " has no `signature`");
  return std::optional<Entry>(Entry{url->GetString(), signature->GetString()});
}

}  // namespace

Result<UpdateFeed> parse_update_feed(std::string_view text, std::string_view platform_key) {
  JsonDocument document;
  parse_json(document, text.data(), text.size());
  if (document.HasParseError()) return fail(std::string(kUnreadable) + "it is not JSON");
  if (!document.IsObject()) return fail(std::string(kUnreadable) + "it is not a JSON object");

  UpdateFeed feed;
  const JsonValue* version = find(document, "version");
  // The version text is kept as written beside its parsed form, so a leading v survives in
  // version.
  if (version == nullptr || !json_is_text(*version)) return fail(std::string(kUnreadable) + "it has no `version`");
  feed.version.assign(version->GetString(), version->GetStringLength());
  std::optional<SemVer> semver = parse_semver(feed.version);
  if (!semver) return fail(std::string(kUnreadable) + "`version` is not a semantic version: " + feed.version);
  feed.semver = std::move(*semver);

  Result<std::optional<std::string>> notes = optional_text(document, "notes");
  if (!notes) return fail(notes.error());
  feed.notes = std::move(notes.value());
  Result<std::optional<std::string>> pub_date = optional_text(document, "pub_date");
  if (!pub_date) return fail(pub_date.error());
  feed.pub_date = std::move(pub_date.value());

  std::optional<Entry> entry;
  const JsonValue* platforms = find(document, "platforms");
  // A null platforms is treated the same as a missing one.
  if (platforms != nullptr && !platforms->IsNull()) {
    if (!platforms->IsObject()) return fail(std::string(kUnreadable) + "`platforms` is not an object");
    if (const JsonValue* platform = find(*platforms, platform_key)) {
      std::string where = "the entry for " + std::string(platform_key);
      if (!platform->IsObject()) return fail(std::string(kUnreadable) + where + " is not an object");
      Result<std::optional<Entry>> read = read_entry(*platform, where);
      if (!read) return fail(read.error());
      // A platform object without url or signature is an error, not a reason to fall back to the
      // top level.
      if (!read.value()) return fail(std::string(kUnreadable) + where + " has no `url`");
      entry = std::move(read.value());
    }
  }
  // With platform_key linux-x86_64: if platforms lacks that key or is absent, the top-level url
  // and signature are used; if those are absent too, there is no update for this platform.
  if (!entry) {
    Result<std::optional<Entry>> top = read_entry(document, "the feed");
    if (!top) return fail(top.error());
    entry = std::move(top.value());
  }
  if (!entry) return fail("the update feed has no update for " + std::string(platform_key));
  feed.url = std::move(entry->url);
  feed.signature = std::move(entry->signature);
  // raw_json is serialised from the parsed document, so it reflects what was parsed rather than
  // the original bytes.
  Result<std::string> raw_json = to_json(document);
  if (!raw_json) return fail(std::string(kUnreadable) + raw_json.error());
  feed.raw_json = std::move(raw_json).value();
  return feed;
}

}  // namespace host::updater
