#include "platform/x11/x11_window_watch.h"

#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_windows.h"

namespace tessera::platform::x11 {

WindowWatch::WindowWatch(Display* display, Window root) : display_(display), root_(root) {}

std::uint64_t WindowWatch::generation(Window window) {
    if (window != window_ || _drain()) {
        // A reparented window has another frame now: it is looked for again.
        _watch(window);
        ++generation_;
    }
    return generation_;
}

// Any of the windows may be gone already: the trap keeps their BadWindow
// errors from ending the process.
void WindowWatch::_watch(Window window) {
    ErrorTrap trap(display_);
    if (window_ != 0 && window_ != window)
        XSelectInput(display_, window_, NoEventMask);
    if (frame_ != 0 && frame_ != window_ && frame_ != window)
        XSelectInput(display_, frame_, NoEventMask);
    window_ = window;
    XSelectInput(display_, window_, StructureNotifyMask);
    frame_ = top_level_ancestor(display_, root_, window_);
    if (frame_ != 0 && frame_ != window_)
        XSelectInput(display_, frame_, StructureNotifyMask);
    trap.check();
    // What came before the selection is older than the caller's next question.
    _drain();
}

bool WindowWatch::_drain() {
    bool any = false;
    while (XPending(display_) > 0) {
        XEvent event;
        XNextEvent(display_, &event);
        any = true;
    }
    return any;
}

}  // namespace tessera::platform::x11
