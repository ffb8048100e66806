// The stop key on a throwaway X server: a press anywhere reaches it, the key
// never reaches the window that has the keyboard, and a key another program
// holds is refused with a reason.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/stop_key.h"
#include "support/xvfb_session.h"

// Xlib last: its macros (None, Bool, Status) clash with the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace tessera {
namespace {

void press(Display* display, const char* key) {
    const KeyCode code = XKeysymToKeycode(display, XStringToKeysym(key));
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XFlush(display);
}

TEST(StopKey, PressesAnywhereReachItAndAHeldKeyIsRefused) {
    test::XvfbSession x(640, 480);
    ASSERT_TRUE(x.ok()) << x.error();
    setenv("DISPLAY", x.display().c_str(), 1);
    Display* display = XOpenDisplay(x.display().c_str());
    ASSERT_NE(display, nullptr);

    EXPECT_NE(platform::create_native_stop_key()->start("f", [] {}), "") << "not a stop key";

    std::atomic<int> presses{0};
    auto stop_key = platform::create_native_stop_key();
    ASSERT_EQ(stop_key->start("F12", [&] { ++presses; }), "");
    press(display, "F12");
    press(display, "F11");  // not ours
    for (int i = 0; i < 100 && presses.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(presses.load(), 1);

    // While we hold F12 nobody else can have it; once let go, it is free.
    auto second = platform::create_native_stop_key();
    EXPECT_NE(second->start("F12", [] {}).find("已被其他程序占用"), std::string::npos);
    stop_key->stop();
    press(display, "F12");
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(presses.load(), 1) << "no call after stop()";
    EXPECT_EQ(second->start("F12", [] {}), "");
    XCloseDisplay(display);
}

}  // namespace
}  // namespace tessera
