#pragma once

#include <X11/Xlib.h>

#include <vector>

#include "platform/desktop.h"

// Top-level windows as the window manager sees them, or, with no window
// manager running (as under Xvfb), the mapped children of the root.
namespace tessera::platform::x11 {

Result<std::vector<WindowInfo>> list_top_level_windows(Display* display, Window root);

Result<ClientRect> client_rect_of(Display* display, Window window);

Result<ScreenPoint> translate_to_root(Display* display, Window root, Window window,
                                      ScreenPoint point);

}  // namespace tessera::platform::x11
