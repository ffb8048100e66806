#pragma once

#include <functional>
#include <map>
#include <optional>
#include <opencv2/core.hpp>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "support/test_run.h"

namespace tessera::test {

// A desktop in memory: a list of windows, a screen image to capture from, and
// a journal of every input and wait instead of real ones.
class FakeDesktop : public platform::Desktop {
  public:
    struct Client {
        platform::ClientRect rect;
        platform::ScreenPoint origin;
    };

    std::vector<platform::WindowInfo> windows;
    std::string list_error;                                 // non-empty: the window list fails
    std::map<std::string, platform::WindowHandle> handles;  // exact title -> handle
    std::map<platform::WindowHandle, Client> clients;       // missing: GetClientRect fails
    std::string capture_error;                              // non-empty: every capture fails
    int screen_width = 1920;
    int screen_height = 1080;
    // Paints the whole screen (BGR) before each capture; default all black.
    std::function<void(cv::Mat&)> paint;
    // Called after each input, so a fake game can react.
    std::function<void(const std::string& key)> on_key;
    std::function<void(int x, int y)> on_click;
    // Called after each wait, so a test can stop the run or hand the
    // keyboard to another window mid-wait.
    std::function<void()> on_wait;

    // What choose_capture answers; absent: the answer of a back end with one
    // way of reading windows. The methods asked for are kept in order.
    std::optional<platform::CaptureChoice> capture_choice;
    std::vector<platform::CaptureMethod> capture_asked;
    std::string input_refusal;  // non-empty: check_input_reaches fails with it

    // The window that has the keyboard; absent: every window counts as active.
    std::optional<platform::WindowHandle> active_window;

    std::vector<std::string>
        journal;  // "key f2", "wait 0.5", "move 1,2", "click 1,2", "capture ..."
    int pointer_x = 0;
    int pointer_y = 0;

    // Adds a window with a client area of `width` x `height` at (left, top).
    platform::WindowHandle add_window(const std::string& title, int left, int top, int width,
                                      int height, const std::string& program = "");
    // Only the inputs and waits, without captures.
    std::vector<std::string> inputs() const;
    int count(const std::string& entry) const;

    platform::Result<std::vector<platform::WindowInfo>> list_windows() override;
    platform::WindowHandle find_window(const std::string& title) override;
    platform::Result<platform::ClientRect> get_client_rect(platform::WindowHandle window) override;
    platform::Result<platform::ScreenPoint> client_to_screen(platform::WindowHandle window,
                                                             platform::ScreenPoint point) override;
    platform::Result<platform::ScreenImage> capture(const platform::ScreenRect& rect) override;
    platform::Result<platform::ScreenImage> capture_screen() override;
    bool is_window_active(platform::WindowHandle window) override;
    bool press_key(const std::string& name) override;
    void move_pointer(int x, int y) override;
    bool left_click() override;
    void wait(double seconds) override;
    platform::CaptureChoice choose_capture(platform::WindowHandle window,
                                           platform::CaptureMethod wanted) override;
    platform::Result<void> check_input_reaches(platform::WindowHandle window) override;
};

// A FakeDesktop with a running run context over it.
class ScopedFakeDesktop {
  public:
    FakeDesktop& operator*() { return desktop_; }
    FakeDesktop* operator->() { return &desktop_; }
    RunContext& context() { return run_.context(); }
    GameSession& session() { return run_.session(); }
    TestRun& run() { return run_; }

  private:
    FakeDesktop desktop_;
    TestRun run_{desktop_};
};

}  // namespace tessera::test
