#pragma once

#include <cstdint>

#include "global_shortcut/x11_masks.h"
#include "host/result.h"
#include "host/shortcut.h"

namespace host::shortcut_keys {

// What an X key grab of a shortcut needs: the key's keysym and the modifier mask.
struct XKeys {
  unsigned long keysym = 0;
  unsigned mask = 0;
};

// Refuses modifier bits and key codes outside the tables of host/shortcut.h.
Result<XKeys> x_keys(const Shortcut& shortcut);

}  // namespace host::shortcut_keys
