// clang-format off
// gtest first: Xlib defines macros (None, Bool, Status) that break its headers.
#include <gtest/gtest.h>
#include <unistd.h>
// clang-format on

#include "platform/x11/x11_desktop.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <functional>
#include <optional>

#include "core/run/game_session.h"
#include "support/test_run.h"
#include "x_server.h"

namespace tessera::platform::x11 {
namespace {

using test::set_root_windows;
using test::TestWindow;
using test::TestXServer;

std::vector<WindowHandle> handles_of(X11Desktop& desktop) {
    std::vector<WindowHandle> handles;
    if (const auto windows = desktop.list_windows()) {
        for (const auto& w : *windows)
            handles.push_back(w.handle);
    }
    return handles;
}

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
    game.set_wm_class("steam_app_2622380", "steam_app_2622380");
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
    EXPECT_EQ(g->program, "steam_app_2622380 steam_app_2622380");
    EXPECT_EQ(listed(desktop, latin.id())->program, "") << "no WM_CLASS";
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

// A browser tab named after the game, opened before it, must not be taken
// for the game; the list runs topmost first, as the stacking list says.
TEST_F(X11DesktopTest, ListsTopmostFirstAndTheGameBeatsADecoyMappedBeforeIt) {
    TestWindow decoy(0, 0, 400, 300);
    decoy.set_net_wm_name("Nightreign relics guide - Browser");
    decoy.map();
    TestWindow game(50, 40, 640, 360);
    game.set_net_wm_name("ELDEN RING NIGHTREIGN");
    game.map();
    TestWindow other(10, 10, 100, 100);
    other.set_net_wm_name("ELDEN RING NIGHTREIGN");
    other.map();
    // As a window manager publishes them: mapping order, and bottom to top
    // after the decoy was raised over the game.
    set_root_windows("_NET_CLIENT_LIST", {decoy.id(), game.id(), other.id()});
    set_root_windows("_NET_CLIENT_LIST_STACKING", {other.id(), game.id(), decoy.id()});

    X11Desktop desktop;
    EXPECT_EQ(handles_of(desktop), (std::vector<WindowHandle>{decoy.id(), game.id(), other.id()}));
    EXPECT_EQ(desktop.find_window("ELDEN RING NIGHTREIGN"), game.id()) << "the topmost of equals";
    {
        test::TestRun run(desktop);
        GameSession session(run.context());
        ASSERT_TRUE(session.open());
        EXPECT_EQ(session.window()->handle, game.id());
        EXPECT_DOUBLE_EQ(session.scale().x, 640.0 / 1920);
    }

    // Without a stacking list the client list's order is all there is.
    set_root_windows("_NET_CLIENT_LIST_STACKING", {});
    EXPECT_EQ(handles_of(desktop), (std::vector<WindowHandle>{decoy.id(), game.id(), other.id()}));
    set_root_windows("_NET_CLIENT_LIST", {});
    EXPECT_EQ(handles_of(desktop), (std::vector<WindowHandle>{other.id(), game.id(), decoy.id()}))
        << "no window manager: the root's children, topmost first";
}

// Weston's window manager publishes no client list and puts each client in a
// frame: the clients are found by their WM_STATE below the frames.
TEST_F(X11DesktopTest, FindsClientsInsideFramesWhenNoClientListIsPublished) {
    TestWindow game_frame(100, 50, 660, 400, 0, 2);
    game_frame.map();
    TestWindow game(10, 30, 640, 360, game_frame.id());
    game.set_net_wm_name("ELDEN RING NIGHTREIGN");
    game.set_wm_state(NormalState);
    game.map();
    TestWindow decoy_frame(0, 0, 300, 200);
    decoy_frame.map();
    TestWindow decoy_inner(0, 0, 300, 200, decoy_frame.id());  // a frame part without WM_STATE
    decoy_inner.map();
    TestWindow decoy(0, 20, 300, 180, decoy_inner.id());
    decoy.set_net_wm_name("Nightreign relics guide - Browser");
    decoy.set_wm_state(NormalState);
    decoy.map();
    TestWindow unmanaged(700, 500, 40, 40);  // no window manager looks after it
    unmanaged.set_net_wm_name("panel");
    unmanaged.map();

    X11Desktop desktop;
    EXPECT_EQ(handles_of(desktop),
              (std::vector<WindowHandle>{unmanaged.id(), decoy.id(), game.id()}));
    const auto g = listed(desktop, game.id());
    ASSERT_TRUE(g);
    EXPECT_EQ(g->title, "ELDEN RING NIGHTREIGN");
    EXPECT_EQ(g->rect.left, 100 + 2 + 10);
    EXPECT_EQ(g->rect.top, 50 + 2 + 30);
    EXPECT_EQ(desktop.find_window("ELDEN RING NIGHTREIGN"), game.id());
    const auto rect = desktop.get_client_rect(game.id());
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->right, 640);
    EXPECT_EQ(rect->bottom, 360);
    EXPECT_EQ(desktop.client_to_screen(game.id(), {0, 0})->x, 112);
}

// What the run layer asks before it sends keys: is the game the window that
// receives them?
TEST_F(X11DesktopTest, TellsWhetherTheGameIsTheActiveWindow) {
    TestWindow frame(0, 0, 400, 300);
    frame.map();
    TestWindow game(0, 20, 400, 280, frame.id());
    game.set_wm_state(NormalState);
    game.map();
    TestWindow other(500, 0, 100, 100);
    other.map();
    Display* d = game.display();
    const Window root = DefaultRootWindow(d);
    X11Desktop desktop;
    const auto focus = [&](Window w) {
        XSetInputFocus(d, w, RevertToNone, CurrentTime);
        XSync(d, False);
    };

    focus(game.id());
    EXPECT_TRUE(desktop.is_window_active(game.id()));
    EXPECT_TRUE(desktop.is_window_active(frame.id())) << "a frame stands for its client";
    EXPECT_FALSE(desktop.is_window_active(other.id()));
    focus(other.id());
    EXPECT_FALSE(desktop.is_window_active(game.id()));
    focus(None);
    EXPECT_FALSE(desktop.is_window_active(game.id())) << "no focus at all";
    focus(PointerRoot);
    XWarpPointer(d, None, root, 0, 0, 0, 0, 200, 150);
    XSync(d, False);
    EXPECT_TRUE(desktop.is_window_active(game.id())) << "keys go to the window under the pointer";

    // A published active window outranks the input focus; None there means
    // that a window of another kind (a Wayland one) has the keyboard.
    focus(game.id());
    set_root_windows("_NET_ACTIVE_WINDOW", {other.id()});
    EXPECT_FALSE(desktop.is_window_active(game.id()));
    set_root_windows("_NET_ACTIVE_WINDOW", {game.id()});
    EXPECT_TRUE(desktop.is_window_active(game.id()));
    set_root_windows("_NET_ACTIVE_WINDOW", {None});
    EXPECT_FALSE(desktop.is_window_active(game.id()));
    EXPECT_FALSE(desktop.is_window_active(0));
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

// Every window-capture method reads the same client pixels: a frame with a
// border around the client, so that offsets within the frame count.
TEST_F(X11DesktopTest, CapturesTheWindowItselfByEachMethod) {
    TestWindow frame(100, 80, 340, 240, 0, 3);
    frame.map();
    TestWindow game(10, 20, 320, 200, frame.id());
    game.set_wm_state(NormalState);
    game.map();
    game.fill(0, 0, 320, 200, 0x102030);
    game.fill(300, 190, 20, 10, 0xFF8000);  // the bottom-right corner

    const struct {
        CaptureOptions options;
        const char* method;
    } cases[] = {
        {{.shm = true, .composite = true, .window = true}, "窗口自身画面 (XShm)"},
        {{.shm = false, .composite = true, .window = true}, "窗口自身画面 (XGetImage)"},
        {{.shm = true, .composite = false, .window = false}, "根窗口 (XShm)"},
        {{.shm = false, .composite = false, .window = false}, "根窗口 (XGetImage)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.method);
        X11Desktop desktop(c.options);
        const auto image = desktop.capture_window(game.id(), {290, 180, 30, 20});
        ASSERT_TRUE(image) << image.error();
        EXPECT_EQ(desktop.capture_method(), c.method) << "nothing redirects the window";
        EXPECT_EQ(image->width, 30);
        EXPECT_EQ(image->height, 20);
        EXPECT_EQ(pixel(*image, 9, 9), (std::array<int, 3>{0x10, 0x20, 0x30}));
        EXPECT_EQ(pixel(*image, 10, 10), (std::array<int, 3>{0xFF, 0x80, 0x00}));
        EXPECT_EQ(pixel(*image, 29, 19), (std::array<int, 3>{0xFF, 0x80, 0x00}));
        EXPECT_FALSE(desktop.capture_window(game.id(), {0, 0, 0, 5}));
    }

    // A compositor redirects the frame: the screen no longer shows it, its
    // pixmap does, and a window put over the game does not show in it.
    XCompositeRedirectWindow(frame.display(), frame.id(), CompositeRedirectManual);
    XSync(frame.display(), False);
    game.fill(0, 0, 320, 200, 0x102030);
    game.fill(300, 190, 20, 10, 0xFF8000);
    TestWindow cover(380, 250, 100, 100);
    cover.map();
    cover.fill(0, 0, 100, 100, 0x00FF00);
    for (const bool shm : {true, false}) {
        X11Desktop desktop(CaptureOptions{.shm = shm});
        const auto image = desktop.capture_window(game.id(), {290, 180, 30, 20});
        ASSERT_TRUE(image) << image.error();
        EXPECT_EQ(desktop.capture_method(),
                  shm ? "Composite 窗口像素图 (XShm)" : "Composite 窗口像素图 (XGetImage)");
        EXPECT_EQ(pixel(*image, 9, 9), (std::array<int, 3>{0x10, 0x20, 0x30}));
        EXPECT_EQ(pixel(*image, 29, 19), (std::array<int, 3>{0xFF, 0x80, 0x00}));
    }
}

// Reads lent from the shared segment show the window as it is at each read,
// redirected by a compositor or not, and moves, resizes and unmaps of the
// window or its frame are told once each, without asking the server.
TEST_F(X11DesktopTest, LentReadsFollowTheWindowAndItsChangesAreTold) {
    TestWindow frame(100, 80, 340, 240, 0, 3);
    frame.map();
    TestWindow game(10, 20, 320, 200, frame.id());
    game.set_wm_state(NormalState);
    game.map();
    X11Desktop desktop;
    EXPECT_TRUE(desktop.window_may_have_changed(game.id()));
    EXPECT_FALSE(desktop.window_may_have_changed(game.id()));

    const auto centre = [&] {
        std::array<int, 3> rgb{-1, -1, -1};
        const auto read =
            desktop.read_window(game.id(), {0, 0, 320, 200}, [&](const PixelRows& rows) {
                EXPECT_EQ(rows.width, 320);
                EXPECT_EQ(rows.height, 200);
                const std::uint8_t* p = rows.data + 100 * rows.stride + 160 * 4;
                rgb = {p[2], p[1], p[0]};
            });
        EXPECT_TRUE(read) << read.error();
        return rgb;
    };
    for (const bool redirected : {false, true}) {
        SCOPED_TRACE(redirected ? "redirected" : "not redirected");
        if (redirected) {
            XCompositeRedirectWindow(frame.display(), frame.id(), CompositeRedirectManual);
            XSync(frame.display(), False);
        }
        game.fill(0, 0, 320, 200, 0x102030);
        EXPECT_EQ(centre(), (std::array<int, 3>{0x10, 0x20, 0x30}));
        game.fill(0, 0, 320, 200, 0xFF8000);
        EXPECT_EQ(centre(), (std::array<int, 3>{0xFF, 0x80, 0x00}));
    }
    EXPECT_FALSE(desktop.window_may_have_changed(game.id()));

    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"the frame moved", [&] { XMoveWindow(frame.display(), frame.id(), 50, 60); }},
        {"the window was resized", [&] { XResizeWindow(game.display(), game.id(), 200, 100); }},
        {"the window was unmapped", [&] { game.unmap(); }},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        c.change();
        XSync(frame.display(), False);
        XSync(game.display(), False);
        EXPECT_TRUE(desktop.window_may_have_changed(game.id()));
        EXPECT_FALSE(desktop.window_may_have_changed(game.id()));
    }
}

TEST_F(X11DesktopTest, WindowCaptureOfAWindowPartlyOffTheScreenKeepsItsSize) {
    TestWindow game(-20, 590, 100, 50);  // the screen is 800 x 600
    game.map();
    game.fill(0, 0, 100, 50, 0x405060);
    for (const bool window : {true, false}) {
        SCOPED_TRACE(window ? "window" : "root");
        X11Desktop desktop(CaptureOptions{.composite = false, .window = window});
        const auto image = desktop.capture_window(game.id(), {0, 0, 100, 50});
        ASSERT_TRUE(image) << image.error();
        EXPECT_EQ(image->width, 100);
        EXPECT_EQ(image->height, 50);
        EXPECT_EQ(pixel(*image, 19, 0), (std::array<int, 3>{0, 0, 0})) << "off the screen";
        EXPECT_EQ(pixel(*image, 20, 9), (std::array<int, 3>{0x40, 0x50, 0x60}));
        EXPECT_EQ(pixel(*image, 20, 10), (std::array<int, 3>{0, 0, 0}));
    }
    X11Desktop desktop;
    game.destroy();
    EXPECT_FALSE(desktop.capture_window(game.id(), {0, 0, 10, 10}));
}

TEST_F(X11DesktopTest, KeysPointerAndClicksArriveThroughXTest) {
    TestWindow target(0, 0, 400, 300);
    target.map();
    XSetInputFocus(target.display(), target.id(), RevertToParent, CurrentTime);
    XSync(target.display(), False);

    std::optional<X11Desktop> desktop(std::in_place);
    EXPECT_TRUE(desktop->press_key("f2"));
    EXPECT_TRUE(desktop->press_key("right"));
    EXPECT_FALSE(desktop->press_key("enter")) << "not a key the automation sends";
    desktop->move_pointer(123, 45);
    desktop->left_click();
    desktop.reset();  // the last key is up by the time the desktop goes

    // The pointer stands where asked as soon as the move returns.
    Window root = 0;
    Window child = 0;
    int x = 0, y = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    XQueryPointer(target.display(), target.id(), &root, &child, &x, &y, &wx, &wy, &mask);
    EXPECT_EQ(x, 123);
    EXPECT_EQ(y, 45);

    // Each key is released, by the desktop's releasing connection, before
    // the next one goes down.
    std::vector<std::string> keys;
    int clicks = 0;
    XSync(target.display(), False);
    while (XPending(target.display())) {
        XEvent event;
        XNextEvent(target.display(), &event);
        if (event.type == KeyPress || event.type == KeyRelease) {
            keys.push_back(std::string(event.type == KeyPress ? "down " : "up ") +
                           XKeysymToString(XLookupKeysym(&event.xkey, 0)));
        }
        if (event.type == ButtonPress && event.xbutton.button == Button1)
            ++clicks;
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"down F2", "up F2", "down Right", "up Right"}));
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
        // A display number no other test's server picks (they take the lowest
        // free one), so that none can take this one over once it stops.
        TestXServer first(320, 240, {":" + std::to_string(3000 + getpid() % 3000)});
        ASSERT_TRUE(first.running());
        ASSERT_TRUE(desktop.capture({0, 0, 320, 240}));
        first.stop();
        // Xlib would end the process here; the desktop reports failures instead.
        const auto image = desktop.capture({0, 0, 320, 240});
        EXPECT_FALSE(image);
        EXPECT_FALSE(desktop.list_windows());
        EXPECT_EQ(desktop.find_window("NIGHTREIGN"), 0u);
        desktop.move_pointer(1, 1);
        EXPECT_FALSE(desktop.press_key("f")) << "a key to a server that is gone was not sent";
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
        EXPECT_FALSE(desktop.press_key("f")) << "no server, no key";
        EXPECT_FALSE(desktop.left_click()) << "no server, no click";
        desktop.move_pointer(1, 1);  // reports nothing, must not crash
    }
    if (old) {
        setenv("DISPLAY", saved.c_str(), 1);
    } else {
        unsetenv("DISPLAY");
    }
}

}  // namespace
}  // namespace tessera::platform::x11
