#include "platform/x11/x11_windows.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <string>

#include "platform/utf8.h"
#include "platform/x11/x11_connection.h"

namespace tessera::platform::x11 {
namespace {

// The bytes of a property of 8-, 32-bit items (32-bit items arrive as longs).
struct Property {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned char* data = nullptr;

    ~Property() {
        if (data)
            XFree(data);
    }
};

bool read_property(Display* display, Window window, Atom name, Atom type, Property& out) {
    if (name == None)
        return false;
    unsigned long remaining = 0;
    const int status =
        XGetWindowProperty(display, window, name, 0, LONG_MAX / 4, False, type, &out.type,
                           &out.format, &out.count, &remaining, &out.data);
    return status == Success && out.data != nullptr && out.type != None;
}

std::string text_property_to_utf8(Display* display, XTextProperty& property) {
    const std::string_view raw(reinterpret_cast<const char*>(property.value), property.nitems);
    if (property.encoding == XA_STRING)
        return latin1_to_utf8(raw);
    if (property.encoding == XInternAtom(display, "UTF8_STRING", False))
        return sanitize_utf8(raw);
    // COMPOUND_TEXT and the like: let Xlib convert, keep the raw bytes if it cannot.
    char** list = nullptr;
    int count = 0;
    std::string text;
    if (Xutf8TextPropertyToTextList(display, &property, &list, &count) >= Success && list) {
        for (int i = 0; i < count; ++i)
            text += list[i];
        XFreeStringList(list);
        return sanitize_utf8(text);
    }
    return sanitize_utf8(raw);
}

std::string window_title(Display* display, Window window) {
    Property net_name;
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", False);
    if (read_property(display, window, XInternAtom(display, "_NET_WM_NAME", False), utf8,
                      net_name) &&
        net_name.format == 8) {
        return sanitize_utf8(
            std::string_view(reinterpret_cast<const char*>(net_name.data), net_name.count));
    }
    XTextProperty property{};
    if (XGetWMName(display, window, &property) && property.value) {
        std::string text = text_property_to_utf8(display, property);
        XFree(property.value);
        return text;
    }
    return {};
}

// Outer rectangle: the client area plus the frame the window manager reports.
// A window that is not viewable shows nothing, so it gets an empty rectangle.
bool outer_rect(Display* display, Window root, Window window, ScreenRect& rect) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes))
        return false;
    int x = 0;
    int y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child))
        return false;
    rect = {x, y, attributes.width, attributes.height};
    if (attributes.map_state != IsViewable) {
        rect.width = rect.height = 0;
        return true;
    }
    Property extents;
    if (read_property(display, window, XInternAtom(display, "_NET_FRAME_EXTENTS", True),
                      XA_CARDINAL, extents) &&
        extents.format == 32 && extents.count == 4) {
        const auto* e = reinterpret_cast<const long*>(extents.data);  // left right top bottom
        rect.left -= static_cast<int>(e[0]);
        rect.top -= static_cast<int>(e[2]);
        rect.width += static_cast<int>(e[0] + e[1]);
        rect.height += static_cast<int>(e[2] + e[3]);
    }
    return true;
}

std::vector<Window> window_list_property(Display* display, Window root, const char* name) {
    Property list;
    std::vector<Window> windows;
    if (read_property(display, root, XInternAtom(display, name, True), XA_WINDOW, list) &&
        list.format == 32) {
        // 32-bit items arrive as longs, which is what Window is.
        const auto* ids = reinterpret_cast<const Window*>(list.data);
        windows.assign(ids, ids + list.count);
    }
    return windows;
}

std::vector<Window> children_of(Display* display, Window window) {
    Window root_return = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> windows;
    if (XQueryTree(display, window, &root_return, &parent, &children, &count) && children)
        windows.assign(children, children + count);  // bottom first
    if (children)
        XFree(children);
    return windows;
}

// WM_STATE marks a window that a window manager manages as a client.
bool is_client(Display* display, Window window) {
    const Atom wm_state = XInternAtom(display, "WM_STATE", True);
    Property state;
    return read_property(display, window, wm_state, wm_state, state);
}

// The client inside a frame of a reparenting window manager: the nearest
// descendant with WM_STATE, searched level by level as xprop -frame does.
Window client_below(Display* display, Window frame) {
    std::vector<Window> level = children_of(display, frame);
    while (!level.empty()) {
        std::vector<Window> next;
        for (auto it = level.rbegin(); it != level.rend(); ++it) {
            if (is_client(display, *it))
                return *it;
            const std::vector<Window> below = children_of(display, *it);
            next.insert(next.end(), below.begin(), below.end());
        }
        level = std::move(next);
    }
    return 0;
}

// For a window manager that publishes no client list (Weston's, for one):
// the clients found below the root's children, topmost first. With no window
// manager at all (as under Xvfb) nothing has WM_STATE, and the top-level
// windows are the root's mapped children themselves.
std::vector<Window> clients_in_tree(Display* display, Window root) {
    const std::vector<Window> top = children_of(display, root);
    std::vector<Window> windows;
    for (auto it = top.rbegin(); it != top.rend(); ++it) {
        if (is_client(display, *it)) {
            windows.push_back(*it);
            continue;
        }
        if (const Window client = client_below(display, *it)) {
            windows.push_back(client);
            continue;
        }
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, *it, &attributes) && attributes.map_state == IsViewable &&
            !attributes.override_redirect) {
            windows.push_back(*it);
        }
    }
    return windows;
}

// Topmost first, as Windows enumerates: the stacking list reversed (it runs
// bottom to top), else the client list (mapping order, no better order is
// known), else the window tree.
std::vector<Window> top_level_windows(Display* display, Window root) {
    std::vector<Window> windows = window_list_property(display, root, "_NET_CLIENT_LIST_STACKING");
    if (!windows.empty()) {
        std::reverse(windows.begin(), windows.end());
        return windows;
    }
    windows = window_list_property(display, root, "_NET_CLIENT_LIST");
    if (!windows.empty())
        return windows;
    return clients_in_tree(display, root);
}

}  // namespace

Window top_level_ancestor(Display* display, Window root, Window window) {
    while (window != 0 && window != root) {
        Window root_return = 0;
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &root_return, &parent, &children, &count))
            return 0;
        if (children)
            XFree(children);
        if (parent == root)
            return window;
        window = parent;
    }
    return 0;
}

// WM_CLASS: the instance and class names, lower case, joined by a space.
static std::string window_program(Display* display, Window window) {
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint))
        return "";
    std::string program;
    for (const char* part : {hint.res_name, hint.res_class}) {
        if (!part)
            continue;
        if (!program.empty())
            program += ' ';
        for (const char* c = part; *c; ++c)
            program += char(std::tolower(static_cast<unsigned char>(*c)));
    }
    XFree(hint.res_name);
    XFree(hint.res_class);
    return sanitize_utf8(program);
}

Result<std::vector<WindowInfo>> list_top_level_windows(Display* display, Window root) {
    ErrorTrap trap(display);
    const std::vector<Window> windows = top_level_windows(display, root);
    std::vector<WindowInfo> infos;
    infos.reserve(windows.size());
    for (const Window window : windows) {
        WindowInfo info;
        info.handle = window;
        // A window that vanished while we walked the list is simply left out.
        if (!outer_rect(display, root, window, info.rect))
            continue;
        info.title = window_title(display, window);
        info.program = window_program(display, window);
        infos.push_back(std::move(info));
    }
    trap.check();  // errors of vanished windows are expected here
    return Result<std::vector<WindowInfo>>::ok(std::move(infos));
}

WindowHandle find_top_level_window(Display* display, Window root, const std::string& title) {
    ErrorTrap trap(display);
    for (const Window window : top_level_windows(display, root)) {
        if (window_title(display, window) == title)
            return window;
    }
    return 0;
}

Result<ClientRect> client_rect_of(Display* display, Window window) {
    ErrorTrap trap(display);
    XWindowAttributes attributes;
    const Status status = XGetWindowAttributes(display, window, &attributes);
    const std::string error = trap.check();
    if (!status || !error.empty()) {
        return Result<ClientRect>::fail("窗口已不存在 (" + error + ")");
    }
    if (attributes.map_state != IsViewable)
        return Result<ClientRect>::ok({});
    return Result<ClientRect>::ok({0, 0, attributes.width, attributes.height});
}

Result<ScreenPoint> translate_to_root(Display* display, Window root, Window window,
                                      ScreenPoint point) {
    ErrorTrap trap(display);
    int x = 0;
    int y = 0;
    Window child = 0;
    const Bool same_screen =
        XTranslateCoordinates(display, window, root, point.x, point.y, &x, &y, &child);
    const std::string error = trap.check();
    if (!same_screen || !error.empty()) {
        return Result<ScreenPoint>::fail("无法换算窗口坐标 (" + error + ")");
    }
    return Result<ScreenPoint>::ok({x, y});
}

}  // namespace tessera::platform::x11
