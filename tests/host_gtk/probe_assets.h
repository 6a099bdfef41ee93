#pragma once

#include "host/app_context.h"

namespace probe {

// The probe's web pages, compressed with Brotli once on first use.
host::AssetTable probe_assets();

}  // namespace probe
