#pragma once

#include <webkit2/webkit2.h>

#include <string_view>
#include <utility>
#include <vector>

#include "ipc_codec.h"

namespace host::gtk {

// Answers a scheme request with a status, a content type, extra headers and a body; the body is
// handed over, not copied.
void finish_request(WebKitURISchemeRequest* request, IpcAnswer answer,
                    const std::vector<std::pair<std::string, std::string>>& headers = {});

}  // namespace host::gtk
