#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/desktop.h"

namespace tessera::platform::x11 {

// Which captures may be tried; all by default. Tests and benchmarks switch
// some off to reach a particular method.
struct CaptureOptions {
    bool shm = true;        // MIT-SHM where the server accepts the segment
    bool composite = true;  // the window's Composite pixmap where it is redirected
    bool window = true;     // the window's own drawable
};

// Reads pixels from the X server. Root captures read the screen. Window
// captures try, in order: the Composite pixmap of the window's top-level
// frame (only a window that a compositor already redirects has one; it holds
// the window's picture even where something covers it), the window's own
// drawable (under XWayland, where the root cannot be read, this works), and
// the root at the window's place. Each read goes through a shared-memory
// segment (MIT-SHM) when the server offers one, which saves copying every
// frame through the socket, and through XGetImage otherwise.
class X11Capture {
  public:
    X11Capture(Display* display, Window root, CaptureOptions options = {});
    ~X11Capture();
    X11Capture(const X11Capture&) = delete;
    X11Capture& operator=(const X11Capture&) = delete;

    Result<ScreenImage> capture(const ScreenRect& rect);
    // `rect` in the window's own coordinates.
    Result<ScreenImage> capture_window(Window window, const ScreenRect& rect);
    // The pixels of capture_window, handed to `use`. While `generation` (of a
    // WindowWatch) stays that of the last read of this window, the window is
    // read the way it was then without asking the server about it, and a
    // rectangle that one shared-memory read covers is lent from the segment.
    Result<void> read_window(Window window, const ScreenRect& rect, std::uint64_t generation,
                             const std::function<void(const PixelRows&)>& use);
    bool using_shm() const { return shm_usable_; }
    // How the last successful capture was taken, such as "窗口自身画面 (XShm)".
    const std::string& method() const { return method_; }
    // Lets go of the shared segment without telling the server, which is gone.
    void abandon();

  private:
    // Each reads one rectangle of a drawable into `out` at (dx, dy) and
    // returns an error text, empty on success. `visual` supplies the colour
    // masks that a pixmap's image lacks.
    std::string _grab_root(const ScreenRect& rect, ScreenImage& out, int dx, int dy);
    std::string _grab_shm(Drawable drawable, const ScreenRect& rect, ScreenImage& out, int dx,
                          int dy);
    // One read into the segment, sized to `rect`, without a trap of its own;
    // _restore_segment() gives the segment its full size back.
    bool _shm_get(Drawable drawable, const ScreenRect& rect);
    void _restore_segment();
    std::string _grab_plain(Drawable drawable, Visual* visual, const ScreenRect& rect,
                            ScreenImage& out, int dx, int dy);
    bool _ensure_segment(int width, int height);
    void _release_segment();

    // The window-capture methods (x11_window_capture.cpp); false when the
    // method does not apply to this window or failed.
    bool _from_composite(Window window, const ScreenRect& rect, ScreenImage& out);
    bool _from_drawable(Window window, const ScreenRect& rect, ScreenImage& out);
    // A drawable read through shared memory, falling back to XGetImage when the
    // server refuses the segment for it.
    std::string _read_drawable(Drawable drawable, Visual* visual, const ScreenRect& rect,
                               ScreenImage& out, int dx, int dy);

    // How a window was read: from its Composite frame's pixmap, where it
    // stands at (dx, dy), or from its own drawable; `readable` is the part
    // either holds, in window coordinates.
    struct Plan {
        Window window = 0;
        std::uint64_t generation = 0;
        Window frame = 0;  // 0: the window's own drawable
        int dx = 0;
        int dy = 0;
        ScreenRect readable;
    };
    // The planned read of `rect`, lent to `use`; an error text when the read
    // failed (the window changed in a way no event said, such as a compositor
    // letting go of it).
    std::string _read_planned(const Plan& plan, const ScreenRect& rect,
                              const std::function<void(const PixelRows&)>& use);

    Display* display_;
    Window root_;
    CaptureOptions options_;
    bool shm_usable_ = false;           // for the root
    bool drawable_shm_usable_ = false;  // for windows and pixmaps
    bool has_composite_ = false;
    std::string method_;
    XShmSegmentInfo segment_{};
    XImage* shm_image_ = nullptr;
    int segment_width_ = 0;
    int segment_height_ = 0;
    int segment_stride_ = 0;
    std::optional<Plan> found_;  // by the last capture_window
    std::optional<Plan> plan_;   // of the last read_window
    ScreenImage converted_;      // a lent read in another pixel layout
};

// Whether an XImage's pixels are B, G, R, X bytes already: every 24- and
// 32-bit visual on a little-endian machine.
bool has_screen_layout(const XImage& image);

// Copies an XImage (any TrueColor layout) into `out` at (dx, dy).
void copy_ximage(const XImage& image, ScreenImage& out, int dx, int dy);

}  // namespace tessera::platform::x11
