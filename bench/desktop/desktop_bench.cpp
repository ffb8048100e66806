// Frame capture, line crops and relic state detection, on a throwaway Xvfb
// and on synthetic frames.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <optional>

#include "support/weston_session.h"
// clang-format off
#include "core/run/game_session.h"
#include "core/automation/frame.h"
#include "core/automation/repository_filter.h"
#include "support/test_run.h"
#include "core/relic_detector/relic_detector.h"
#include "platform/x11/x11_desktop.h"
#include "relic_frames.h"
#include "x_server.h"
// clang-format on
#include <X11/extensions/Xcomposite.h>

namespace tessera {
namespace {

// One X server for the whole run, with a 1920 x 1080 "game" window drawn on it.
struct Screen {
    test::TestXServer server{2560, 1440};
    test::TestWindow window{0, 0, 1920, 1080};

    Screen() {
        window.set_net_wm_name("ELDEN RING NIGHTREIGN");
        window.map();
        window.fill(0, 0, 1920, 1080, 0x203040);
    }
};

Screen& screen() {
    static Screen instance;
    return instance;
}

// For the window captures: on Xvfb a second game window that a compositor
// would have redirected (redirected here by hand), and the same window under
// Weston with Xwayland, where Weston's window manager redirects every frame.
struct WindowScreens {
    // First: the windows below open their display from DISPLAY, which the
    // Xvfb of screen() sets.
    std::string xvfb_display = screen().server.display_name();
    test::TestWindow redirected{0, 0, 1920, 1080};
    test::WestonSession weston{2560, 1440};
    std::optional<test::TestWindow> xwayland_window;

    WindowScreens() {
        redirected.map();
        XCompositeRedirectWindow(redirected.display(), redirected.id(), CompositeRedirectAutomatic);
        redirected.fill(0, 0, 1920, 1080, 0x304050);
        if (!weston.ok())
            return;
        setenv("DISPLAY", weston.display().c_str(), 1);
        xwayland_window.emplace(0, 0, 1920, 1080);
        xwayland_window->set_wm_name_latin1("ELDEN RING NIGHTREIGN");
        xwayland_window->map();
        xwayland_window->fill(0, 0, 1920, 1080, 0x304050);
        setenv("DISPLAY", xvfb_display.c_str(), 1);
    }
};

WindowScreens& window_screens() {
    static WindowScreens instance;
    return instance;
}

// range(0): 0 Xvfb, 1 Weston; range(1): 0 Composite, 1 the window's own
// drawable, 2 the root; range(2): shared memory or not.
void BM_WindowCapture(benchmark::State& state) {
    WindowScreens& screens = window_screens();
    const bool xwayland = state.range(0) == 1;
    const int method = static_cast<int>(state.range(1));
    const bool shm = state.range(2) != 0;
    if (xwayland && !screens.xwayland_window) {
        state.SkipWithError("Weston did not start");
        return;
    }
    Window window = 0;
    if (xwayland) {
        window = screens.xwayland_window->id();
    } else {
        window = method == 0 ? screens.redirected.id() : screen().window.id();
    }
    setenv("DISPLAY", xwayland ? screens.weston.display().c_str() : screens.xvfb_display.c_str(),
           1);
    platform::x11::X11Desktop desktop(
        platform::x11::CaptureOptions{.shm = shm, .composite = method == 0, .window = method <= 1});
    desktop.using_shm();  // connects while DISPLAY points at the right server
    setenv("DISPLAY", screens.xvfb_display.c_str(), 1);
    for (auto _ : state) {
        auto image = desktop.capture_window(window, {0, 0, 1920, 1080});
        if (!image) {
            state.SkipWithError(image.error().c_str());
            break;
        }
        benchmark::DoNotOptimize(image);
    }
    state.SetLabel((xwayland ? "XWayland: " : "Xvfb: ") + desktop.capture_method());
}
BENCHMARK(BM_WindowCapture)
    ->ArgsProduct({{0, 1}, {0, 1, 2}, {1, 0}})
    ->Unit(benchmark::kMillisecond);

void BM_DesktopCapture(benchmark::State& state) {
    screen();
    const bool shm = state.range(0) != 0;
    platform::x11::X11Desktop desktop(shm);
    if (desktop.using_shm() != shm)
        state.SkipWithError("shared memory not as asked");
    for (auto _ : state) {
        auto image = desktop.capture({0, 0, 1920, 1080});
        benchmark::DoNotOptimize(image);
    }
    state.SetLabel(shm ? "XShm" : "XGetImage");
}
BENCHMARK(BM_DesktopCapture)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// What a run pays per frame: window look-up, client area, capture, BGR image.
void BM_CaptureGameWindow(benchmark::State& state) {
    screen();
    const bool shm = state.range(0) != 0;
    platform::x11::X11Desktop desktop(shm);
    test::TestRun run(desktop);
    GameSession session(run.context());
    session.open();
    for (auto _ : state) {
        auto frame = session.look();
        benchmark::DoNotOptimize(frame);
    }
    state.SetLabel(shm ? "XShm" : "XGetImage");
}
BENCHMARK(BM_CaptureGameWindow)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The six affix-line cuts from one frame (views, no pixel copies).
void BM_LineCrops(benchmark::State& state) {
    const std::optional<Frame> frame = Frame{test::make_frame(), {}, {}};
    for (auto _ : state)
        benchmark::DoNotOptimize(relic_affix_lines(frame));
}
BENCHMARK(BM_LineCrops);

void BM_CaptureLineRois(benchmark::State& state) {
    screen();
    platform::x11::X11Desktop desktop(true);
    test::TestRun run(desktop);
    GameSession session(run.context());
    session.open();
    for (auto _ : state)
        benchmark::DoNotOptimize(relic_affix_lines(session.look()));
}
BENCHMARK(BM_CaptureLineRois)->Unit(benchmark::kMillisecond);

// One detection on a frame with a dark, equipped and favourited relic under
// the cursor, at 1080p and 1440p (cursor 92 and 122 pixels wide).
void BM_DetectState(benchmark::State& state) {
    const int height = static_cast<int>(state.range(0));
    const int width = height * 16 / 9;
    const double scale = height / 1080.0;
    static const RelicDetector detector;
    cv::Mat frame = test::make_frame(width, height);
    const cv::Mat cup = test::make_cup_icon();
    const cv::Mat bookmark = test::make_bookmark_icon();
    for (int i = 0; i < 8; ++i) {  // a row of tiles, the cursor on the last
        test::Tile tile;
        tile.x = int((929 + i * 100) * scale);
        tile.y = int(209 * scale);
        tile.size = int(92 * scale);
        tile.brightness = i < 7 ? 120 : 30;
        tile.cursor = i == 7;
        tile.cup = tile.bookmark = i == 7;
        if (tile.x + tile.size < width)
            test::draw_tile(frame, tile, cup, bookmark);
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(detector.detect_state(frame));
}
BENCHMARK(BM_DetectState)->Arg(1080)->Arg(1440)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessera
