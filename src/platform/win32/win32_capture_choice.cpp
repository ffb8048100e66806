#include <windows.h>

#include "platform/win32/win32_desktop.h"
#include "platform/win32/win32_window_capture.h"

namespace tessera::platform::win32 {

Win32Desktop::~Win32Desktop() = default;

// Each method is made and read once on the whole client area; the one kept
// is the one choose_capture_method accepted, which is the last one made.
CaptureChoice Win32Desktop::choose_capture(WindowHandle window, CaptureMethod wanted) {
    const HWND hwnd = reinterpret_cast<HWND>(window);
    RECT client{};
    if (!GetClientRect(hwnd, &client)) {
        CaptureChoice none;
        none.passed_over.push_back(last_error_text("GetClientRect"));
        return none;
    }
    const int width = client.right - client.left;
    const int height = client.bottom - client.top;
    std::unique_ptr<WindowCapture> last_made;
    CaptureChoice choice = choose_capture_method(wanted, width, height, [&](CaptureMethod method) {
        MadeCapture made = make_window_capture(method, hwnd);
        if (!made)
            return Result<ScreenImage>::fail(made.error());
        last_made = std::move(*made);
        return last_made->grab({0, 0, width, height});
    });
    std::lock_guard lock(capture_mutex_);
    capture_ = choice.method.empty() ? nullptr : std::move(last_made);
    captured_window_ = capture_ ? window : 0;
    return choice;
}

// A window no method was chosen for is read as before any choice: from the
// screen, by GDI.
Result<ScreenImage> Win32Desktop::capture_window(WindowHandle window, const ScreenRect& rect) {
    std::lock_guard lock(capture_mutex_);
    if (capture_ && window == captured_window_)
        return capture_->grab(rect);
    return Desktop::capture_window(window, rect);
}

}  // namespace tessera::platform::win32
