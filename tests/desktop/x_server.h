#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "x_window_title.h"

namespace tessera::test {

// A throwaway Xvfb on a display it picks itself (-displayfd), so parallel
// tests never collide. DISPLAY points at it while the object lives.
class TestXServer {
  public:
    explicit TestXServer(int width = 1920, int height = 1080,
                         std::vector<std::string> extra_args = {});
    ~TestXServer();
    TestXServer(const TestXServer&) = delete;
    TestXServer& operator=(const TestXServer&) = delete;

    bool running() const { return !display_name_.empty(); }
    const std::string& display_name() const { return display_name_; }
    // Ends the server now (DISPLAY keeps pointing at the dead display).
    void stop();

  private:
    int pid_ = -1;
    std::string display_name_;
    std::string previous_display_;
    bool had_display_ = false;
};

// A plain top-level window drawn with solid colours, for tests that need
// something on the screen with a known title and known pixels.
class TestWindow {
  public:
    // A child of `parent` when given (a frame of a window manager), else of
    // the root.
    TestWindow(int x, int y, int width, int height, Window parent = 0, int border = 0);
    ~TestWindow();
    TestWindow(const TestWindow&) = delete;
    TestWindow& operator=(const TestWindow&) = delete;

    Window id() const { return window_; }
    Display* display() const { return display_; }

    void set_net_wm_name(const std::string& bytes);
    void set_wm_name_latin1(const std::string& bytes);
    // WM_CLASS: the instance and class names a program gives its windows.
    void set_wm_class(const std::string& instance, const std::string& class_name);
    // WM_STATE, as a window manager sets it on the clients it manages.
    void set_wm_state(long state);
    void map();
    void unmap();
    void destroy();
    // Fills a rectangle of the window with an RGB colour and waits until the
    // server has drawn it.
    void fill(int x, int y, int width, int height, unsigned long rgb);

  private:
    Display* display_ = nullptr;
    Window window_ = 0;
};

// Sets (or, for an empty list, removes) a window-list property of the root, as
// a window manager publishes _NET_CLIENT_LIST, _NET_CLIENT_LIST_STACKING and
// _NET_ACTIVE_WINDOW.
void set_root_windows(const char* property, const std::vector<Window>& windows);

}  // namespace tessera::test
