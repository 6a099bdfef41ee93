/*
 * Turns a command body's result into the framework's reply. A failure becomes an error reply
 * carrying the body's text. A success becomes a null, JSON-text or raw-bytes reply.
 */
#include "commands/command_reply.h"

namespace quillet {

host::CommandReply reply_null(const host::Result<void>& outcome) {
  if (!outcome) return host::CommandReply::error(outcome.error());
  return host::CommandReply::null();
}

host::CommandReply reply_json(host::Result<std::string> compact_json) {
  if (!compact_json) return host::CommandReply::error(compact_json.error());
  return host::CommandReply::json(std::move(compact_json).value());
}

host::CommandReply reply_bytes(host::Result<host::Bytes> bytes) {
  if (!bytes) return host::CommandReply::error(bytes.error());
  return host::CommandReply::raw(std::move(bytes).value());
}

}  // namespace quillet
