#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include "platform/desktop.h"

namespace tessera::platform::x11 {

// Reads root-window pixels. Uses a shared-memory segment (MIT-SHM) when the
// server offers it and accepts the segment, which saves copying every frame
// through the socket; falls back to XGetImage otherwise.
class X11Capture {
  public:
    X11Capture(Display* display, Window root, bool allow_shm = true);
    ~X11Capture();
    X11Capture(const X11Capture&) = delete;
    X11Capture& operator=(const X11Capture&) = delete;

    Result<ScreenImage> capture(const ScreenRect& rect);
    bool using_shm() const { return shm_usable_; }
    // Lets go of the shared segment without telling the server, which is gone.
    void abandon();

  private:
    // The rectangle lies inside the screen; writes it into `out` at (dx, dy).
    std::string _grab(const ScreenRect& rect, ScreenImage& out, int dx, int dy);
    std::string _grab_shm(const ScreenRect& rect, ScreenImage& out, int dx, int dy);
    std::string _grab_plain(const ScreenRect& rect, ScreenImage& out, int dx, int dy);
    bool _ensure_segment(int width, int height);
    void _release_segment();

    Display* display_;
    Window root_;
    bool shm_usable_ = false;
    XShmSegmentInfo segment_{};
    XImage* shm_image_ = nullptr;
};

// Copies an XImage (any TrueColor layout) into `out` at (dx, dy).
void copy_ximage(const XImage& image, ScreenImage& out, int dx, int dy);

}  // namespace tessera::platform::x11
