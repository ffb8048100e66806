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

// The child of the root (a frame, or the window itself) that holds the window
// with the keyboard focus; 0 when no X window has it. _NET_ACTIVE_WINDOW when
// the window manager publishes it (None there means a window of another kind,
// such as a Wayland-native one, has the focus), the input focus otherwise.
Window active_top_level(Display* display, Window root);

// Whether `window` (a client or its frame) is the active window. False when no
// X window is active at all: the game then does not receive our keys.
bool is_active_window(Display* display, Window root, Window window);

}  // namespace tessera::platform::x11
