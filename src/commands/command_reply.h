#pragma once

#include <string>

#include "host/command.h"
#include "host/result.h"

namespace quillet {

// The three success forms of a command's answer; a failure is the body's error text unchanged.
host::CommandReply reply_null(const host::Result<void>& outcome);
host::CommandReply reply_json(host::Result<std::string> compact_json);
host::CommandReply reply_bytes(host::Result<host::Bytes> bytes);

}  // namespace quillet
