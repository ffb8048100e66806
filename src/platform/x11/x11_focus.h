#pragma once

#include <X11/Xlib.h>

#include "platform/desktop.h"

namespace tessera::platform::x11 {

// Whether `window` holds the keyboard. The window manager's _NET_ACTIVE_WINDOW
// decides where one publishes it (None meaning no X window is active, as when
// a Wayland window has the focus); otherwise the input focus, or with
// focus-follows-pointer the top-level window under the pointer. Frames count:
// an active frame of `window`, or `window` inside the active one, is active.
bool is_active_window(Display* display, Window root, Window window);

}  // namespace tessera::platform::x11
