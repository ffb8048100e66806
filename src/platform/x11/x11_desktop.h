#pragma once

#include <memory>
#include <mutex>

#include "platform/desktop.h"
#include "platform/x11/x11_capture.h"
#include "platform/x11/x11_connection.h"
#include "platform/x11/x11_input.h"
#include "platform/x11/x11_window_watch.h"

namespace tessera::platform::x11 {

// The desktop on an X server (native X11 or XWayland). One connection, used
// under a lock because Xlib connections are not shared between threads safely.
class X11Desktop : public Desktop {
  public:
    explicit X11Desktop(bool allow_shm = true);
    explicit X11Desktop(CaptureOptions options);
    ~X11Desktop() override;

    Result<std::vector<WindowInfo>> list_windows() override;
    WindowHandle find_window(const std::string& title) override;
    Result<ClientRect> get_client_rect(WindowHandle window) override;
    Result<ScreenPoint> client_to_screen(WindowHandle window, ScreenPoint point) override;
    Result<ScreenImage> capture(const ScreenRect& rect) override;
    Result<ScreenImage> capture_screen() override;
    Result<ScreenImage> capture_window(WindowHandle window, const ScreenRect& rect) override;
    Result<void> read_window(WindowHandle window, const ScreenRect& rect,
                             const std::function<void(const PixelRows&)>& use) override;
    bool window_may_have_changed(WindowHandle window) override;
    bool is_window_active(WindowHandle window) override;
    bool press_key(const std::string& name) override;
    void move_pointer(int x, int y) override;
    bool left_click() override;

    // Whether frames are read through shared memory (for benchmarks and tests).
    bool using_shm();
    // How the last capture was taken; empty before the first.
    std::string capture_method();

  private:
    // Connects on first use, and again after the server was lost; false when
    // there is no server.
    bool _connect();
    void _drop_connection();
    template <typename T>
    Result<T> _checked(Result<T> result) const;
    // One console line whenever the way windows are captured changes, the
    // first window capture included; plain screen reads say nothing.
    void _report_method();

    std::mutex mutex_;
    CaptureOptions options_;
    std::string reported_method_;
    X11Connection connection_;
    std::unique_ptr<X11Capture> capture_;
    std::unique_ptr<X11Input> input_;
    std::unique_ptr<WindowWatch> watch_;
    // The window and its watch's generation as last told to a caller.
    WindowHandle told_window_ = 0;
    std::uint64_t told_generation_ = 0;
};

}  // namespace tessera::platform::x11
