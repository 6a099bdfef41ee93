#include "host/app.h"
#include "host/shortcut.h"

namespace host {

Result<void> register_shortcut(const HostHandle& handle, const Shortcut& shortcut) {
  // The plugin list is fixed once the application is built, so any thread may read it.
  for (const auto& plugin : handle.shared().plugins)
    if (auto* service = dynamic_cast<ShortcutPlugin*>(plugin.get()))
      return service->register_shortcut(handle, shortcut);
  return fail("the global-shortcut plugin is not registered");
}

}  // namespace host
