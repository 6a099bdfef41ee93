/*
 * Lists each plugin area's commands and which of their permissions its default set holds. Every
 * command gets allow- and deny- permissions prefixed with the area name, and extras add
 * message-box variants and the opener's URL scope.
 */
#include "config/permissions.h"

namespace quillet {

const std::vector<AreaDefinition>& plugin_area_definitions() {
  // global-shortcut has neither default_all nor default_commands, so its default set grants
  // nothing. opener's default grants two of its three commands plus mailto, tel, http and https
  // URLs.
  static const std::vector<AreaDefinition> kAreas = {
      {.area = "dialog",
       .commands = {"message", "open", "save"},
       .default_commands = {"message", "save", "open"},
       // Ask and confirm boxes are message boxes with other buttons.
       .extra = {{.name = "allow-ask", .commands = {"message"}}, {.name = "allow-confirm", .commands = {"message"}}}},
      {.area = "global-shortcut",
       .commands = {"is_registered", "register", "register_all", "unregister", "unregister_all"}},
      {.area = "opener",
       .commands = {"open_path", "open_url", "reveal_item_in_dir"},
       .default_commands = {"open_url", "reveal_item_in_dir"},
       .extra = {{.name = "allow-default-urls", .allowed_urls = {"mailto:*", "tel:*", "http://*", "https://*"}}},
       .default_extra = {"allow-default-urls"}},
      {.area = "process", .commands = {"exit", "restart"}, .default_all = true},
      {.area = "updater", .commands = {"check", "download", "download_and_install", "install"}, .default_all = true},
  };
  return kAreas;
}

}  // namespace quillet
