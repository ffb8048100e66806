// Frame capture, line crops and relic state detection, on a throwaway Xvfb
// and on synthetic frames.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/automation/frame.h"
#include "core/automation/repository_filter.h"
#include "support/test_run.h"
#include "core/relic_detector/relic_detector.h"
#include "platform/x11/x11_desktop.h"
#include "relic_frames.h"
#include "x_server.h"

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
    GameWindowCapture capture(run.context());
    for (auto _ : state) {
        auto frame = capture._capture_game_window();
        benchmark::DoNotOptimize(frame);
    }
    state.SetLabel(shm ? "XShm" : "XGetImage");
}
BENCHMARK(BM_CaptureGameWindow)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

// The six affix-line cuts from one frame (views, no pixel copies).
void BM_LineCrops(benchmark::State& state) {
    const cv::Mat frame = test::make_frame();
    for (auto _ : state) {
        for (const LineSpan& span : RepositoryFilter::LINE_ROI_COORDS) {
            const Region line{RepositoryFilter::LINE_ROI_X_START, span.y_start,
                              RepositoryFilter::LINE_ROI_X_END, span.y_end};
            benchmark::DoNotOptimize(crop(frame, scale_region(line, 1.0, 1.0)));
        }
    }
}
BENCHMARK(BM_LineCrops);

void BM_CaptureLineRois(benchmark::State& state) {
    screen();
    platform::x11::X11Desktop desktop(true);
    test::TestRun run(desktop);
    GameWindowCapture capture(run.context());
    for (auto _ : state)
        benchmark::DoNotOptimize(capture.capture_line_rois());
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

BENCHMARK_MAIN();
