#include "platform/x11/x11_focus.h"

#include <X11/Xatom.h>

#include <optional>

#include "platform/x11/x11_connection.h"

namespace tessera::platform::x11 {
namespace {

// The window manager's active window: absent when it publishes none.
std::optional<Window> net_active_window(Display* display, Window root) {
    const Atom property = XInternAtom(display, "_NET_ACTIVE_WINDOW", True);
    if (property == None) {
        return std::nullopt;
    }
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long remaining = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, root, property, 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &remaining, &data) != Success) {
        return std::nullopt;
    }
    std::optional<Window> active;
    if (type == XA_WINDOW && format == 32 && count == 1 && data) {
        active = *reinterpret_cast<unsigned long*>(data);
    }
    if (data) {
        XFree(data);
    }
    return active;
}

Window parent_of(Display* display, Window window) {
    Window root = None;
    Window parent = None;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) {
        return None;
    }
    if (children) {
        XFree(children);
    }
    return parent;
}

// True when `inner` is `outer` or lies inside it (the root never counts).
bool is_within(Display* display, Window root, Window inner, Window outer) {
    for (Window w = inner; w != None && w != root; w = parent_of(display, w)) {
        if (w == outer) {
            return true;
        }
    }
    return false;
}

Window focused_window(Display* display, Window root) {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    if (focus != PointerRoot) {
        return focus;
    }
    // Focus follows the pointer: the top-level window under it has the keys.
    Window pointer_root = None;
    Window child = None;
    int root_x = 0, root_y = 0, x = 0, y = 0;
    unsigned int mask = 0;
    XQueryPointer(display, root, &pointer_root, &child, &root_x, &root_y, &x, &y, &mask);
    return child;
}

}  // namespace

bool is_active_window(Display* display, Window root, Window window) {
    if (window == None) {
        return false;
    }
    // The game may close between two checks; its window then is simply not active.
    ErrorTrap trap(display);
    const std::optional<Window> published = net_active_window(display, root);
    const Window active = published ? *published : focused_window(display, root);
    if (active == None || active == root) {
        return false;
    }
    const bool within =
        is_within(display, root, active, window) || is_within(display, root, window, active);
    return within && trap.check().empty();
}

}  // namespace tessera::platform::x11
