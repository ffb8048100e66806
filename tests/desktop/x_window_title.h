#pragma once

#include <string>

// Kept apart from x_server.h so that tests using Qt need not include Xlib,
// whose macros clash with Qt's headers.
namespace tessera::test {

// Sets another program's window title (_NET_WM_NAME) on `display`.
void set_window_title(const std::string& display, unsigned long window, const std::string& title);

}  // namespace tessera::test
