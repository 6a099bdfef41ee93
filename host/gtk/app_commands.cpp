/*
 * Registers plugin:app|version, whose handler replies with the running identity's version as a
 * JSON string.
 */
#include "app_commands.h"

#include <string>

#include "host/json.h"

namespace host::gtk {

void add_app_commands(FrameworkCommands& commands) {
  commands.emplace("plugin:app|version", [](CommandRequest& request) {
    request.reply(CommandReply::json(json_string(request.handle.context().identity.version)));
  });
}

}  // namespace host::gtk
