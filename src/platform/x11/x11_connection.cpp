#include "platform/x11/x11_connection.h"

#include <cstdlib>
#include <mutex>

namespace tessera::platform::x11 {
namespace {

// Xlib has one error handler per process; traps take turns through this mutex.
std::recursive_mutex trap_mutex;
Display* trapped_display = nullptr;
int trapped_code = 0;
XErrorHandler previous_handler = nullptr;

int record_error(Display* display, XErrorEvent* event) {
    if (display != trapped_display) {
        return previous_handler ? previous_handler(display, event) : 0;
    }
    if (trapped_code == 0)
        trapped_code = event->error_code;
    return 0;
}

// The failing call reports a lost server itself; Xlib's default handler
// would print its own message and end the process.
int quiet_io_error(Display*) {
    return 0;
}

}  // namespace

X11Connection::~X11Connection() {
    if (display_ && !lost_)
        XCloseDisplay(display_);
}

void X11Connection::_on_connection_lost(Display*, void* self) {
    static_cast<X11Connection*>(self)->lost_ = true;
}

// A dead Display stays allocated: closing it would talk to the server again.
void X11Connection::abandon() {
    display_ = nullptr;
    root_ = 0;
    lost_ = false;
    error_ = "与 X 服务器的连接已断开";
}

Display* X11Connection::display() {
    if (display_)
        return display_;
    display_ = XOpenDisplay(nullptr);
    if (!display_) {
        const char* name = std::getenv("DISPLAY");
        error_ = std::string("无法连接 X 服务器 (DISPLAY=") + (name ? name : "") + ")";
        return nullptr;
    }
    XSetIOErrorHandler(quiet_io_error);
    XSetIOErrorExitHandler(display_, _on_connection_lost, this);
    lost_ = false;
    root_ = DefaultRootWindow(display_);
    error_.clear();
    return display_;
}

ErrorTrap::ErrorTrap(Display* display) : display_(display) {
    trap_mutex.lock();
    XSync(display_, False);
    trapped_display = display_;
    trapped_code = 0;
    previous_handler = XSetErrorHandler(record_error);
}

ErrorTrap::~ErrorTrap() {
    XSync(display_, False);
    XSetErrorHandler(previous_handler);
    trapped_display = nullptr;
    trap_mutex.unlock();
}

std::string ErrorTrap::check() {
    XSync(display_, False);
    if (trapped_code == 0)
        return {};
    char text[256] = {};
    XGetErrorText(display_, trapped_code, text, sizeof text);
    return std::string("X 错误: ") + text;
}

}  // namespace tessera::platform::x11
