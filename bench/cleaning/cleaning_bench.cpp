// One relic pass of the cleaning run, stage by stage, against the game
// simulator on a throwaway Xvfb at 1080p (a free relic with four filled affix
// lines under the cursor), and a whole run per relic with its pacing.
// clang-format off
#include "support/game_sim_session.h"
// clang-format on
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>

#include "core/automation/repository_filter.h"
#include "core/automation/screen_layout.h"
#include "core/automation/settled_capture.h"
#include "core/ocr_engine/line_read_cache.h"
#include "core/ocr_engine/ocr_engine.h"
#include "core/preset_manager/preset_manager.h"
#include "core/relic_detector/relic_detector.h"
#include "core/repo_cleaner/relic_rules.h"
#include "core/repo_cleaner/repo_cleaner.h"
#include "core/run/game_session.h"
#include "support/game_text.h"
#include "support/test_run.h"
#include "throwaway_data.h"

namespace tessera {
namespace {

// Effects of data/relic_effects.tsv, in tiers cycled through the relics, and
// one the game breaks over its slot's two lines.
constexpr std::int64_t PHYSICAL_ATTACK[] = {7001400, 7001401, 7001402};
constexpr std::int64_t VIGOR[] = {7000000, 7000001, 7000002};
constexpr std::int64_t TWO_LINE_EFFECT = 7031300;

Json four_line_relic(int i) {
    return {{"state", "Light"},
            {"affixes",
             {test::shown_text(PHYSICAL_ATTACK[i % 3]), test::shown_text(VIGOR[i % 3]),
              test::shown_text(TWO_LINE_EFFECT)}}};
}

// The simulator with `count` relics, and a desktop pointed at it.
struct Sim {
    test::XvfbSession x{2000, 1150};
    test::GameSimSession sim{x};
    std::unique_ptr<platform::Desktop> desktop;
    std::string error;

    explicit Sim(int count) {
        Json relics = Json::array();
        for (int i = 0; i < count; ++i)
            relics.push_back(four_line_relic(i));
        const Json scenario = {{"client_size", {1920, 1080}},
                               {"start_screen", "ritual"},
                               {"filter", {{"normal", true}, {"deepnight", false}}},
                               {"relics", relics}};
        if (!sim.start(scenario.dump()))
            error = sim.error();
        setenv("DISPLAY", x.display().c_str(), 1);
        desktop = platform::create_native_desktop();
    }
};

Sim& one_relic_screen() {
    static Sim sim(3);
    return sim;
}

// Stage by stage on one frame of the selected relic; keys last, on their own.
struct Pass {
    test::TestRun run{*one_relic_screen().desktop};
    GameSession session{run.context()};
    bool opened = session.open();
    RelicDetector detector;
    std::optional<Frame> frame = session.look();
    std::vector<cv::Mat> lines = relic_affix_lines(frame);
};

Pass& pass() {
    static Pass instance;
    return instance;
}

void BM_PassCapture(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(pass().session.look());
}
BENCHMARK(BM_PassCapture)->Unit(benchmark::kMillisecond);

void BM_PassDetection(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(pass().detector.detect_state(pass().frame->pixels));
}
BENCHMARK(BM_PassDetection)->Unit(benchmark::kMillisecond);

void BM_PassLineCrops(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(relic_affix_lines(pass().frame));
}
BENCHMARK(BM_PassLineCrops)->Unit(benchmark::kMicrosecond);

void BM_PassOcr(benchmark::State& state) {
    OCREngine& engine = OCREngine::instance();
    engine.recognize_with_classification_from_lines(pass().lines, RelicMode::NORMAL);  // warm
    for (auto _ : state)
        benchmark::DoNotOptimize(
            engine.recognize_with_classification_from_lines(pass().lines, RelicMode::NORMAL));
}
BENCHMARK(BM_PassOcr)->Unit(benchmark::kMillisecond);

void BM_PassMatching(benchmark::State& state) {
    const ClassificationResult result =
        OCREngine::instance().recognize_with_classification_from_lines(pass().lines,
                                                                       RelicMode::NORMAL);
    const std::optional<Preset> general =
        Preset{"g", "通用", "", test::affix_entries({PHYSICAL_ATTACK[2], VIGOR[1]}), true, true};
    for (auto _ : state)
        benchmark::DoNotOptimize(match_affixes(result, general, {}, std::nullopt, true));
}
BENCHMARK(BM_PassMatching)->Unit(benchmark::kMicrosecond);

// The focus check and one key: what a run pays to press "right".
void BM_PassKey(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(pass().session.press_key("left"));
}
BENCHMARK(BM_PassKey)->Unit(benchmark::kMillisecond);

// From a key to the first glance that shows the simulator's answer: its
// input lag and its redraw, which no settle can shorten. The cursor goes
// right and left between two relics of other affixes.
void BM_PassKeyAnswer(benchmark::State& state) {
    GameSession& session = pass().session;
    bool right = true;
    for (auto _ : state) {
        const auto before = session.glance({layout::AFFIX_AREA});
        session.press_key(right ? "right" : "left");
        right = !right;
        const auto start = std::chrono::steady_clock::now();
        for (;;) {
            const auto now = session.glance({layout::AFFIX_AREA});
            if (!before || !now || cv::norm((*before)[0], (*now)[0], cv::NORM_INF) > 40)
                break;
            pass().run.context().wait(0.001);
        }
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        pass().run.context().wait(0.2);  // the screen settles before the next key
    }
}
BENCHMARK(BM_PassKeyAnswer)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// The settle after a key as a run waits it: the answer, a game frame, the look.
void BM_PassSettle(benchmark::State& state) {
    SettledCapture settled(pass().session, pass().run.context(),
                           {layout::AFFIX_AREA, layout::GRID_AREA});
    settled.capture();
    bool right = true;
    for (auto _ : state) {
        settled.press(right ? "right" : "left");
        right = !right;
        if (!settled.capture().moved)
            state.SkipWithError("the key was not answered");
    }
}
BENCHMARK(BM_PassSettle)->UseRealTime()->Iterations(20)->Unit(benchmark::kMillisecond);

// Forwards to the real desktop and counts what a run asks of it, with the
// time its captures took; a capture of less than half the picture counts as
// a glance.
class CountingDesktop : public platform::Desktop {
  public:
    explicit CountingDesktop(platform::Desktop& real) : real_(real) {}
    struct Counts {
        int captures = 0;
        int glances = 0;
        double capture_seconds = 0;
        int lookups = 0;  // window list and title searches
    } counts;

    platform::Result<std::vector<platform::WindowInfo>> list_windows() override {
        ++counts.lookups;
        return real_.list_windows();
    }
    platform::WindowHandle find_window(const std::string& title) override {
        ++counts.lookups;
        return real_.find_window(title);
    }
    platform::Result<platform::ClientRect> get_client_rect(platform::WindowHandle w) override {
        return real_.get_client_rect(w);
    }
    platform::Result<platform::ScreenPoint> client_to_screen(platform::WindowHandle w,
                                                             platform::ScreenPoint p) override {
        return real_.client_to_screen(w, p);
    }
    platform::Result<platform::ScreenImage> capture(const platform::ScreenRect& r) override {
        ++counts.captures;
        return real_.capture(r);
    }
    platform::Result<platform::ScreenImage> capture_screen() override {
        ++counts.captures;
        return real_.capture_screen();
    }
    platform::Result<platform::ScreenImage> capture_window(platform::WindowHandle w,
                                                           const platform::ScreenRect& r) override {
        const Timed timed(*this, r);
        return real_.capture_window(w, r);
    }
    platform::Result<void> read_window(
        platform::WindowHandle w, const platform::ScreenRect& r,
        const std::function<void(const platform::PixelRows&)>& use) override {
        const Timed timed(*this, r);
        return real_.read_window(w, r, use);
    }
    bool window_may_have_changed(platform::WindowHandle w) override {
        return real_.window_may_have_changed(w);
    }
    bool is_window_active(platform::WindowHandle w) override { return real_.is_window_active(w); }
    bool press_key(const std::string& name) override { return real_.press_key(name); }
    void move_pointer(int x, int y) override { real_.move_pointer(x, y); }
    bool left_click() override { return real_.left_click(); }
    void wait(double seconds) override { real_.wait(seconds); }

  private:
    struct Timed {
        CountingDesktop& desktop;
        std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
        Timed(CountingDesktop& d, const platform::ScreenRect& r) : desktop(d) {
            ++(r.width * r.height * 2 < 1920 * 1080 ? desktop.counts.glances
                                                    : desktop.counts.captures);
        }
        ~Timed() {
            desktop.counts.capture_seconds +=
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    };
    platform::Desktop& real_;
};

// The stages of the passes a run logs ("[耗时] ... | 截图:0.050s 检测:0.001s
// ... OCR:0.058s ..."), summed: the settle, the detection and the OCR.
struct Stages {
    double settle = 0, detection = 0, ocr = 0;
    int passes = 0;

    static double field(const std::string& line, const std::string& name) {
        const std::size_t at = line.find(name);
        return at == std::string::npos ? 0.0 : std::atof(line.c_str() + at + name.size());
    }
    void add(const std::string& line) {
        if (line.rfind("[耗时]", 0) != 0)
            return;
        settle += field(line, "截图:");
        detection += field(line, "检测:");
        ocr += field(line, "OCR:");
        ++passes;
    }
};

// A whole sell run over 30 relics: time from the first relic to the limit,
// per relic, pacing included (the simulator answers after 30 ms), with the
// captures and window look-ups the run made per relic.
void BM_RunPerRelic(benchmark::State& state) {
    constexpr int RELICS = 30;
    for (auto _ : state) {
        Sim sim(RELICS);
        if (!sim.error.empty()) {
            state.SkipWithError(sim.error.c_str());
            return;
        }
        const ThrowawayData data;
        PresetManager presets;
        RelicDetector detector;
        CountingDesktop desktop(*sim.desktop);
        RepoCleaner cleaner(presets, &OCREngine::instance(), detector, desktop);
        using Clock = std::chrono::steady_clock;
        Clock::time_point first, last;
        CountingDesktop::Counts at_first, at_last;
        Stages stages;
        cleaner.start_cleaning(RelicMode::NORMAL, CleaningAction::FAVORITE, RELICS, false, true,
                               [&](const std::string& message, LogLevel) {
                                   if (message.rfind("[1] ", 0) == 0) {
                                       first = Clock::now();
                                       at_first = desktop.counts;
                                   }
                                   if (first != Clock::time_point())
                                       stages.add(message);
                                   if (message.rfind("已达到最大检测数量", 0) == 0) {
                                       last = Clock::now();
                                       at_last = desktop.counts;
                                   }
                               });
        constexpr double SPAN = RELICS - 1;
        const double per_relic = std::chrono::duration<double>(last - first).count() / SPAN;
        state.SetIterationTime(per_relic);
        state.counters["relics"] = cleaner.stats().total_detected;
        state.counters["captures_per_relic"] = (at_last.captures - at_first.captures) / SPAN;
        state.counters["glances_per_relic"] = (at_last.glances - at_first.glances) / SPAN;
        state.counters["capture_ms_per_relic"] =
            1000 * (at_last.capture_seconds - at_first.capture_seconds) / SPAN;
        state.counters["lookups_per_relic"] = (at_last.lookups - at_first.lookups) / SPAN;
        // Per pass of the log: the first relic's pass is logged after "[1] ".
        const double passes = std::max(1, stages.passes);
        state.counters["settle_ms"] = 1000 * stages.settle / passes;
        state.counters["detection_ms"] = 1000 * stages.detection / passes;
        state.counters["ocr_ms"] = 1000 * stages.ocr / passes;
        // The run's line cache: lines asked for, answered from it, read ahead.
        const LineCacheCounts& cache = cleaner.line_cache().counts();
        state.counters["lines"] = cache.lines;
        state.counters["cache_hits"] = cache.hits;
        state.counters["read_ahead"] = cache.read_ahead;
    }
}
BENCHMARK(BM_RunPerRelic)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessera

BENCHMARK_MAIN();
