#pragma once

#include <X11/Xlib.h>

#include <cstdint>

namespace tessera::platform::x11 {

// Tells from the server's structure events, without asking it, whether a
// window may have moved or changed size: the events of the window and of the
// top-level window it sits in (the window manager's frame) are selected, and
// each one that arrives counts. One window is watched at a time, the one
// asked about last. The connection's event queue is this watch's alone.
class WindowWatch {
  public:
    WindowWatch(Display* display, Window root);

    // A number that changes whenever `window` or its frame was moved, resized,
    // mapped, unmapped, reparented or destroyed since it was last given, and
    // when another window than the last is asked about.
    std::uint64_t generation(Window window);

  private:
    // Selects the events of `window` and its present frame, and drops those
    // of the windows watched before.
    void _watch(Window window);
    // True when any event had arrived.
    bool _drain();

    Display* display_;
    Window root_;
    Window window_ = 0;
    Window frame_ = 0;
    std::uint64_t generation_ = 0;
};

}  // namespace tessera::platform::x11
