#include <glib.h>

#include "host/window.h"

namespace host {

bool valid_window_label(std::string_view label) {
  if (label.empty() || !g_utf8_validate(label.data(), static_cast<gssize>(label.size()), nullptr)) return false;
  const char* end = label.data() + label.size();
  for (const char* p = label.data(); p < end; p = g_utf8_next_char(p)) {
    gunichar c = g_utf8_get_char(p);
    if (c == '-' || c == '/' || c == ':' || c == '_') continue;
    // Letters of every category and decimal digits of every script.
    if (!g_unichar_isalpha(c) && g_unichar_type(c) != G_UNICODE_DECIMAL_NUMBER) return false;
  }
  return true;
}

}  // namespace host
