#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "platform/desktop.h"

// Top-level windows, topmost first: as the window manager lists them, or
// found in the window tree when it lists none (Weston under XWayland), or,
// with no window manager running (as under Xvfb), the mapped children of the
// root.
namespace tessera::platform::x11 {

Result<std::vector<WindowInfo>> list_top_level_windows(Display* display, Window root);

// The topmost top-level window titled exactly `title`, or 0. Reads only titles,
// which keeps the per-frame look-up to a few requests.
WindowHandle find_top_level_window(Display* display, Window root, const std::string& title);

Result<ClientRect> client_rect_of(Display* display, Window window);

Result<ScreenPoint> translate_to_root(Display* display, Window root, Window window,
                                      ScreenPoint point);

// The child of the root that holds `window` (its frame, or the window
// itself); 0 when the window is gone.
Window top_level_ancestor(Display* display, Window root, Window window);

}  // namespace tessera::platform::x11
