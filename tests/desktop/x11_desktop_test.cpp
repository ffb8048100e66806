// clang-format off
// gtest first: Xlib defines macros (None, Bool, Status) that break its headers.
#include <gtest/gtest.h>
// clang-format on

#include "platform/x11/x11_desktop.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <optional>

#include "x_server.h"

namespace tessera::platform::x11 {
namespace {

using test::TestWindow;
using test::TestXServer;

class X11DesktopTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(server_.running()) << "Xvfb did not start"; }

    static std::optional<WindowInfo> listed(X11Desktop& desktop, WindowHandle handle) {
        const auto windows = desktop.list_windows();
        if (!windows)
            return std::nullopt;
        for (const auto& w : *windows) {
            if (w.handle == handle)
                return w;
        }
        return std::nullopt;
    }

    static std::array<int, 3> pixel(const ScreenImage& image, int x, int y) {
        const auto* p = &image.bgrx[(std::size_t(y) * image.width + x) * 4];
        return {p[2], p[1], p[0]};
    }

    TestXServer server_{800, 600};
};

TEST_F(X11DesktopTest, ListsMappedWindowsWithTheirTitlesAndRectangles) {
    TestWindow game(100, 50, 320, 200);
    game.set_net_wm_name("ELDEN RING NIGHTREIGN 遗物");
    game.map();
    TestWindow latin(0, 0, 50, 40);
    latin.set_wm_name_latin1("Caf\xE9");  // only WM_NAME, in ISO 8859-1
    latin.map();
    TestWindow broken(10, 10, 30, 30);
    broken.set_net_wm_name("bad\xFF\xC3title");
    broken.map();
    TestWindow hidden(0, 0, 30, 30);
    hidden.set_net_wm_name("hidden NIGHTREIGN");

    X11Desktop desktop;
    const auto g = listed(desktop, game.id());
    ASSERT_TRUE(g);
    EXPECT_EQ(g->title, "ELDEN RING NIGHTREIGN 遗物");
    EXPECT_EQ(g->rect.left, 100);
    EXPECT_EQ(g->rect.top, 50);
    EXPECT_EQ(g->rect.width, 320);
    EXPECT_EQ(g->rect.height, 200);
    EXPECT_EQ(listed(desktop, latin.id())->title, "Caf\xC3\xA9");
    EXPECT_EQ(listed(desktop, broken.id())->title, "bad\xEF\xBF\xBD\xEF\xBF\xBDtitle");
    // Without a window manager, unmapped windows are not top-level windows yet.
    EXPECT_FALSE(listed(desktop, hidden.id()));

    // The most recently mapped window is on top and comes first.
    EXPECT_EQ(desktop.list_windows()->front().handle, broken.id());

    EXPECT_EQ(desktop.find_window("ELDEN RING NIGHTREIGN 遗物"), game.id());
    EXPECT_EQ(desktop.find_window("ELDEN RING NIGHTREIGN"), 0u) << "the look-up is exact";
    EXPECT_EQ(desktop.find_window("bad\xEF\xBF\xBD\xEF\xBF\xBDtitle"), broken.id())
        << "found by the title as listed";
}

TEST_F(X11DesktopTest, ClientRectangleAndOriginFollowTheWindow) {
    TestWindow game(120, 80, 640, 360);
    game.map();
    X11Desktop desktop;
    const auto rect = desktop.get_client_rect(game.id());
    ASSERT_TRUE(rect) << rect.error();
    EXPECT_EQ(rect->right - rect->left, 640);
    EXPECT_EQ(rect->bottom - rect->top, 360);
    const auto origin = desktop.client_to_screen(game.id(), {0, 0});
    ASSERT_TRUE(origin);
    EXPECT_EQ(origin->x, 120);
    EXPECT_EQ(origin->y, 80);

    XMoveWindow(game.display(), game.id(), 7, 9);
    XSync(game.display(), False);
    EXPECT_EQ(desktop.client_to_screen(game.id(), {5, 5})->x, 12);

    // A minimised (unmapped) window shows nothing, as on Windows.
    game.unmap();
    const auto hidden = desktop.get_client_rect(game.id());
    ASSERT_TRUE(hidden);
    EXPECT_EQ(hidden->right - hidden->left, 0);
}

TEST_F(X11DesktopTest, WindowClosedMidRunFailsCleanly) {
    TestWindow game(0, 0, 200, 100);
    game.set_net_wm_name("NIGHTREIGN");
    game.map();
    X11Desktop desktop;
    const WindowHandle handle = desktop.find_window("NIGHTREIGN");
    ASSERT_NE(handle, 0u);
    game.destroy();

    EXPECT_EQ(desktop.find_window("NIGHTREIGN"), 0u);
    const auto rect = desktop.get_client_rect(handle);
    EXPECT_FALSE(rect);
    EXPECT_FALSE(rect.error().empty());
    EXPECT_FALSE(desktop.client_to_screen(handle, {0, 0}));
    EXPECT_TRUE(desktop.list_windows());
}

TEST_F(X11DesktopTest, CapturesExactlyTheRectangleWithAndWithoutSharedMemory) {
    TestWindow game(100, 100, 300, 200);
    game.map();
    game.fill(0, 0, 300, 200, 0x102030);
    game.fill(10, 20, 5, 5, 0xFF8000);

    for (const bool shm : {true, false}) {
        SCOPED_TRACE(shm ? "shared memory" : "XGetImage");
        X11Desktop desktop(shm);
        EXPECT_EQ(desktop.using_shm(), shm);
        const auto image = desktop.capture({100, 100, 300, 200});
        ASSERT_TRUE(image) << image.error();
        EXPECT_EQ(image->width, 300);
        EXPECT_EQ(image->height, 200);
        ASSERT_EQ(image->bgrx.size(), 300u * 200u * 4u);
        EXPECT_EQ(pixel(*image, 0, 0), (std::array<int, 3>{0x10, 0x20, 0x30}));
        EXPECT_EQ(pixel(*image, 12, 22), (std::array<int, 3>{0xFF, 0x80, 0x00}));
        EXPECT_EQ(pixel(*image, 15, 22), (std::array<int, 3>{0x10, 0x20, 0x30}));

        // A smaller capture after a larger one reuses the segment's top-left part.
        const auto small = desktop.capture({110, 120, 5, 5});
        ASSERT_TRUE(small);
        EXPECT_EQ(pixel(*small, 4, 4), (std::array<int, 3>{0xFF, 0x80, 0x00}));

        // Off-screen parts come back black, the image keeps the asked size.
        const auto edge = desktop.capture({-10, 100, 120, 10});
        ASSERT_TRUE(edge);
        EXPECT_EQ(edge->width, 120);
        EXPECT_EQ(pixel(*edge, 0, 0), (std::array<int, 3>{0, 0, 0}));
        EXPECT_EQ(pixel(*edge, 115, 0), (std::array<int, 3>{0x10, 0x20, 0x30}));

        const auto screen = desktop.capture_screen();
        ASSERT_TRUE(screen);
        EXPECT_EQ(screen->width, 800);
        EXPECT_EQ(screen->height, 600);
        EXPECT_EQ(pixel(*screen, 112, 122), (std::array<int, 3>{0xFF, 0x80, 0x00}));

        EXPECT_FALSE(desktop.capture({0, 0, 0, 10}));
        EXPECT_FALSE(desktop.capture({0, 0, 10, -1}));
    }
}

TEST_F(X11DesktopTest, KeysPointerAndClicksArriveThroughXTest) {
    TestWindow target(0, 0, 400, 300);
    target.map();
    XSetInputFocus(target.display(), target.id(), RevertToParent, CurrentTime);
    XSync(target.display(), False);

    X11Desktop desktop;
    EXPECT_TRUE(desktop.press_key("f2"));
    EXPECT_TRUE(desktop.press_key("right"));
    EXPECT_FALSE(desktop.press_key("enter")) << "not a key the automation sends";
    desktop.move_pointer(123, 45);
    desktop.left_click();

    // The pointer stands where asked as soon as the move returns.
    Window root = 0;
    Window child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    XQueryPointer(target.display(), target.id(), &root, &child, &x, &y, &wx, &wy, &mask);
    EXPECT_EQ(x, 123);
    EXPECT_EQ(y, 45);

    std::vector<KeySym> keys;
    int clicks = 0;
    XSync(target.display(), False);
    while (XPending(target.display())) {
        XEvent event;
        XNextEvent(target.display(), &event);
        if (event.type == KeyPress)
            keys.push_back(XLookupKeysym(&event.xkey, 0));
        if (event.type == ButtonPress && event.xbutton.button == Button1)
            ++clicks;
    }
    EXPECT_EQ(keys, (std::vector<KeySym>{XK_F2, XK_Right}));
    EXPECT_EQ(clicks, 1);
}

TEST(X11DesktopWithoutShm, FallsBackToXGetImageWhenTheServerHasNoSharedMemory) {
    TestXServer server(320, 240, {"-extension", "MIT-SHM"});
    ASSERT_TRUE(server.running());
    TestWindow window(0, 0, 320, 240);
    window.map();
    window.fill(0, 0, 320, 240, 0x405060);
    X11Desktop desktop;
    EXPECT_FALSE(desktop.using_shm());
    const auto image = desktop.capture({0, 0, 320, 240});
    ASSERT_TRUE(image) << image.error();
    EXPECT_EQ(image->bgrx[2], 0x40) << "red";
}

TEST(X11DesktopServerLost, FailsCleanlyWhenTheServerGoesAwayAndReconnectsLater) {
    X11Desktop desktop;
    {
        TestXServer first(320, 240);
        ASSERT_TRUE(first.running());
        ASSERT_TRUE(desktop.capture({0, 0, 320, 240}));
        first.stop();
        // Xlib would end the process here; the desktop reports failures instead.
        const auto image = desktop.capture({0, 0, 320, 240});
        EXPECT_FALSE(image);
        EXPECT_FALSE(desktop.list_windows());
        EXPECT_EQ(desktop.find_window("NIGHTREIGN"), 0u);
        desktop.move_pointer(1, 1);
        EXPECT_TRUE(desktop.press_key("f"));
    }
    TestXServer second(640, 480);
    ASSERT_TRUE(second.running());
    const auto screen = desktop.capture_screen();
    ASSERT_TRUE(screen) << screen.error();
    EXPECT_EQ(screen->width, 640);
}

TEST(X11DesktopWithoutServer, EveryQueryFailsWithTheReason) {
    const char* old = std::getenv("DISPLAY");
    const std::string saved = old ? old : "";
    setenv("DISPLAY", ":59999", 1);
    {
        X11Desktop desktop;
        const auto windows = desktop.list_windows();
        ASSERT_FALSE(windows);
        EXPECT_NE(windows.error().find(":59999"), std::string::npos);
        EXPECT_EQ(desktop.find_window("NIGHTREIGN"), 0u);
        EXPECT_FALSE(desktop.get_client_rect(1));
        EXPECT_FALSE(desktop.capture({0, 0, 10, 10}));
        EXPECT_FALSE(desktop.capture_screen());
        desktop.move_pointer(1, 1);  // reports nothing, must not crash
        desktop.left_click();
    }
    if (old) {
        setenv("DISPLAY", saved.c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
}

}  // namespace
}  // namespace tessera::platform::x11
