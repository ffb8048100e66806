#pragma once

#include <memory>
#include <mutex>

#include "platform/desktop.h"
#include "platform/key_releaser.h"

namespace tessera::platform::win32 {

class WindowCapture;

// The Windows desktop: window list and client areas from user32; the game
// window read by the capture method a run's start chose (WGC, Desktop
// Duplication, GDI or PrintWindow), other rectangles by GDI; SendInput with
// scan codes. The process is made per-monitor DPI-aware first, so that every
// rectangle is in physical pixels and matches what each method copies.
class Win32Desktop : public Desktop {
  public:
    Win32Desktop();
    ~Win32Desktop() override;

    Result<std::vector<WindowInfo>> list_windows() override;
    WindowHandle find_window(const std::string& title) override;
    Result<ClientRect> get_client_rect(WindowHandle window) override;
    Result<ScreenPoint> client_to_screen(WindowHandle window, ScreenPoint point) override;
    Result<ScreenImage> capture(const ScreenRect& rect) override;
    Result<ScreenImage> capture_screen() override;
    Result<ScreenImage> capture_window(WindowHandle window, const ScreenRect& rect) override;
    CaptureChoice choose_capture(WindowHandle window, CaptureMethod wanted) override;
    Result<void> check_input_reaches(WindowHandle window) override;
    bool is_window_active(WindowHandle window) override;
    bool press_key(const std::string& name) override;
    void move_pointer(int x, int y) override;
    bool left_click() override;

  private:
    // Input from two runs must not interleave inside one key press.
    std::mutex input_mutex_;
    // Releases each key once its hold is up, so that a press returns at once.
    KeyReleaser key_release_;
    // The method chosen for `captured_window_`; a run of another thread may
    // choose anew while one looks.
    std::mutex capture_mutex_;
    std::unique_ptr<WindowCapture> capture_;
    WindowHandle captured_window_ = 0;
};

// Pieces shared by the files of this back end.
std::string utf16_to_utf8(const wchar_t* text, int length);
std::wstring utf8_to_utf16(const std::string& text);
std::string last_error_text(const char* what);
Result<ScreenImage> gdi_capture(const ScreenRect& rect);
bool send_key(const std::string& name, KeyReleaser& release);
void send_pointer_move(int x, int y);
bool send_left_click();

}  // namespace tessera::platform::win32
