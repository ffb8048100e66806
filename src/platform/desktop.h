#pragma once

#include <cstddef>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/capture_choice.h"
#include "platform/result.h"

// The desktop operations the bot needs from the platform: top-level windows,
// client areas, screen pixels and synthetic input. Plain buffers in and out, so
// that each back end builds without Qt or OpenCV (the Win32 one is
// cross-compiled on its own).
namespace tessera::platform {

// 0 means "no window".
using WindowHandle = std::uint64_t;

// Screen pixels; width and height may be 0 for a window that shows nothing.
struct ScreenRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// A client rectangle as the platform reports it, right and bottom exclusive.
struct ClientRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct ScreenPoint {
    int x = 0;
    int y = 0;
};

struct WindowInfo {
    std::string title;  // UTF-8; invalid sequences already replaced by U+FFFD
    ScreenRect rect;    // outer rectangle
    WindowHandle handle = 0;
    // What the system says the window belongs to, lower case: the WM_CLASS
    // instance and class joined by a space on X11, the executable's file name
    // on Windows; empty when it cannot be told.
    std::string program;
};

// Pixels as 4 bytes each in the order B, G, R, X (X unused), rows packed:
// width * height * 4 bytes. This is how 32-bit screens store pixels on X11
// and on Windows, so a capture is a plain copy and the one conversion to a
// three-channel frame is left to the caller.
struct ScreenImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bgrx;
};

// Rows of B, G, R, X pixels lent for the length of a call: `stride` bytes
// from one row's start to the next.
struct PixelRows {
    int width = 0;
    int height = 0;
    std::size_t stride = 0;
    const std::uint8_t* data = nullptr;
};

class Desktop {
  public:
    virtual ~Desktop() = default;

    // Every top-level window, in the platform's order (topmost first where the
    // platform knows a stacking order).
    virtual Result<std::vector<WindowInfo>> list_windows() = 0;
    // The window whose title equals `title` exactly; 0 when there is none.
    virtual WindowHandle find_window(const std::string& title) = 0;
    // The client rectangle in the window's own coordinates. A minimised or
    // unmapped window reports an empty rectangle, as Windows does.
    virtual Result<ClientRect> get_client_rect(WindowHandle window) = 0;
    virtual Result<ScreenPoint> client_to_screen(WindowHandle window, ScreenPoint point) = 0;

    // Exactly `rect`; parts outside the screen come back black.
    virtual Result<ScreenImage> capture(const ScreenRect& rect) = 0;
    virtual Result<ScreenImage> capture_screen() = 0;
    // Exactly `rect` of the window's client area, in client coordinates. A
    // back end that can read the window's own picture does, so that windows
    // over it do not show and desktops whose screen cannot be read (XWayland)
    // still work; the default reads the screen where the client area lies.
    virtual Result<ScreenImage> capture_window(WindowHandle window, const ScreenRect& rect);
    // The same pixels as capture_window, handed to `use` before this returns.
    // A back end that reads into a buffer of its own lends it, so that a look
    // is converted straight from where the pixels arrived; the default lends
    // a capture_window image.
    virtual Result<void> read_window(WindowHandle window, const ScreenRect& rect,
                                     const std::function<void(const PixelRows&)>& use);
    // False while `window` has kept its size and place since this was last
    // asked about it, so that the client area is asked for again only when it
    // may have changed. The default cannot tell and says true.
    virtual bool window_may_have_changed(WindowHandle window);

    // The player's choice of capture method; one for the whole process, as
    // the setting is.
    void set_capture_method(CaptureMethod method) { capture_method_.store(method); }
    CaptureMethod capture_method() const { return capture_method_.load(); }
    // At a run's start: settles how capture_window reads `window` from then
    // on, by trying `wanted` (every method in order for Auto) on it
    // (choose_capture_method). A back end with one way of reading windows
    // names it and tries nothing.
    virtual CaptureChoice choose_capture(WindowHandle window, CaptureMethod wanted);
    // Fails, saying what the player can do, when input sent to `window`
    // cannot reach it (Windows drops input to an elevated program silently).
    virtual Result<void> check_input_reaches(WindowHandle window);

    // Whether `window` has the keyboard: it, or the top-level window it sits
    // in, is the active one. False when no window of ours is active (a native
    // Wayland window may hold the focus) or the question cannot be answered.
    virtual bool is_window_active(WindowHandle window) = 0;

    // One press and release of a key of the table in key_names.h. False for a
    // name the table does not know; no other failure is reported.
    virtual bool press_key(const std::string& name) = 0;
    // The pointer stands at (x, y) when this returns.
    virtual void move_pointer(int x, int y) = 0;
    // False when the click reached no display.
    virtual bool left_click() = 0;

    // The waits between inputs go through the desktop so that a test double
    // can record them instead of sleeping.
    virtual void wait(double seconds);

  private:
    std::atomic<CaptureMethod> capture_method_{CaptureMethod::Auto};
};

// The back end this build was made for (X11 or Win32). Never null: when the
// platform cannot be reached (no X server) the desktop it returns fails every
// query with that reason.
std::unique_ptr<Desktop> create_native_desktop();

}  // namespace tessera::platform
