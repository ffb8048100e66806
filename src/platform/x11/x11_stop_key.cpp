// The stop key on X11: a passive grab on the root window, with and without
// Num Lock and Caps Lock, on a connection and a thread of its own.
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <poll.h>
#include <unistd.h>

#include <thread>

#include "platform/stop_key.h"
#include "platform/x11/x11_connection.h"

namespace tessera::platform {
namespace {

constexpr unsigned int LOCK_COMBINATIONS[] = {0, LockMask, Mod2Mask, LockMask | Mod2Mask};

class X11StopKey : public StopKey {
  public:
    ~X11StopKey() override { stop(); }

  protected:
    std::string _grab(const std::string& key, std::function<void()> on_press) override {
        display_ = XOpenDisplay(nullptr);
        if (!display_)
            return "无法连接 X 服务器";
        root_ = DefaultRootWindow(display_);
        keycode_ = XKeysymToKeycode(display_, XStringToKeysym(key.c_str()));
        if (keycode_ == 0) {
            _close();
            return "键盘映射中没有按键: " + key;
        }
        std::string error;
        {
            x11::ErrorTrap trap(display_);
            for (const unsigned int mods : LOCK_COMBINATIONS)
                XGrabKey(display_, keycode_, mods, root_, False, GrabModeAsync, GrabModeAsync);
            error = trap.check();
        }
        if (!error.empty()) {
            _close();
            return key + " 已被其他程序占用 (" + error + ")";
        }
        XSelectInput(display_, root_, KeyPressMask);
        if (pipe(wake_) != 0) {
            _close();
            return "无法创建线程唤醒管道";
        }
        thread_ = std::thread([this, on_press = std::move(on_press)] { _listen(on_press); });
        return "";
    }

  public:
    void stop() override {
        if (thread_.joinable()) {
            const char byte = 0;
            [[maybe_unused]] const auto written = write(wake_[1], &byte, 1);
            thread_.join();
        }
        _close();
    }

  private:
    void _listen(const std::function<void()>& on_press) {
        pollfd fds[2] = {{ConnectionNumber(display_), POLLIN, 0}, {wake_[0], POLLIN, 0}};
        for (;;) {
            while (XPending(display_) > 0) {
                XEvent event;
                XNextEvent(display_, &event);
                if (event.type == KeyPress && event.xkey.keycode == keycode_)
                    on_press();
            }
            if (poll(fds, 2, -1) < 0 || (fds[1].revents & POLLIN) ||
                (fds[0].revents & (POLLERR | POLLHUP)))
                return;
        }
    }

    void _close() {
        if (display_) {
            for (const unsigned int mods : LOCK_COMBINATIONS)
                XUngrabKey(display_, keycode_, mods, root_);
            XCloseDisplay(display_);
            display_ = nullptr;
        }
        for (int& fd : wake_) {
            if (fd >= 0)
                close(fd);
            fd = -1;
        }
    }

    Display* display_ = nullptr;
    Window root_ = 0;
    KeyCode keycode_ = 0;
    int wake_[2] = {-1, -1};
    std::thread thread_;
};

}  // namespace

std::unique_ptr<StopKey> create_native_stop_key() {
    return std::make_unique<X11StopKey>();
}

}  // namespace tessera::platform
