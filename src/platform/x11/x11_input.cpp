#include "platform/x11/x11_input.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <thread>
#include <utility>

#include "platform/log.h"

namespace tessera::platform::x11 {
namespace {

// A game samples its input once a frame; 50 ms covers a frame even at 20 fps,
// so neither the press nor the release is missed.
constexpr auto HOLD = std::chrono::milliseconds(50);

constexpr std::pair<const char*, KeySym> KEYSYMS[] = {
    {"right", XK_Right}, {"left", XK_Left}, {"up", XK_Up}, {"escape", XK_Escape}, {"f", XK_f},
    {"m", XK_m},         {"q", XK_q},       {"1", XK_1},   {"2", XK_2},           {"3", XK_3},
    {"4", XK_4},         {"f1", XK_F1},     {"f2", XK_F2},
};

}  // namespace

unsigned long keysym_for(const std::string& name) {
    for (const auto& [key, sym] : KEYSYMS) {
        if (name == key)
            return sym;
    }
    return NoSymbol;
}

X11Input::X11Input(Display* display) : display_(display) {
    int event_base = 0;
    int error_base = 0;
    int major = 0;
    int minor = 0;
    has_xtest_ = XTestQueryExtension(display_, &event_base, &error_base, &major, &minor);
}

bool X11Input::_available() {
    if (!has_xtest_ && !warned_) {
        log_line(LogLevel::Warning, "[警告] X 服务器不支持 XTest 扩展，无法发送按键和鼠标输入");
        warned_ = true;
    }
    return has_xtest_;
}

bool X11Input::press_key(const std::string& name) {
    const KeySym sym = keysym_for(name);
    if (sym == NoSymbol) {
        log_line(LogLevel::Warning, "[警告] 未知按键: " + name);
        return false;
    }
    if (!_available())
        return false;  // no XTest: nothing can be sent
    const KeyCode code = XKeysymToKeycode(display_, sym);
    if (code == 0) {
        log_line(LogLevel::Warning, "[警告] 键盘映射中没有按键: " + name);
        return false;
    }
    release_.finish();
    Display* releaser = _release_display();
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XSync(display_, False);
    if (!releaser) {
        std::this_thread::sleep_for(HOLD);
        XTestFakeKeyEvent(display_, code, False, CurrentTime);
        XSync(display_, False);
        return true;
    }
    release_.hold(
        [releaser, code] {
            XTestFakeKeyEvent(releaser, code, False, CurrentTime);
            XSync(releaser, False);
        },
        HOLD);
    return true;
}

// Only ever touched with no release waiting, so never by two threads at once.
Display* X11Input::_release_display() {
    if (release_connection_.lost())
        release_connection_.abandon();
    return release_connection_.display();
}

void X11Input::move_pointer(int x, int y) {
    if (!_available())
        return;
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    // XSync waits until the server has moved the pointer.
    XSync(display_, False);
}

bool X11Input::left_click() {
    if (!_available())
        return false;
    release_.finish();
    XTestFakeButtonEvent(display_, Button1, True, CurrentTime);
    XFlush(display_);
    std::this_thread::sleep_for(HOLD);
    XTestFakeButtonEvent(display_, Button1, False, CurrentTime);
    XSync(display_, False);
    return true;
}

}  // namespace tessera::platform::x11
