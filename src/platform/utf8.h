#pragma once

#include <string>
#include <string_view>

namespace tessera::platform {

// `bytes` with every invalid UTF-8 sequence replaced by U+FFFD, so a window
// title from another program can never break the text handling downstream.
std::string sanitize_utf8(std::string_view bytes);

// ISO 8859-1 (the X11 STRING encoding) to UTF-8.
std::string latin1_to_utf8(std::string_view bytes);

}  // namespace tessera::platform
