// A whole cleaning run over a 300-relic repository whose affixes are drawn
// from the game's ordinary effects (tools/game-sim/scenarios/repo_300_relics.json),
// against the simulator on a throwaway Xvfb at 1080p, with the run's line
// cache and without it: time per relic, the OCR's share of it, and how many
// line reads the cache answered.
// clang-format off
#include "support/game_sim_session.h"
// clang-format on
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "core/ocr_engine/ocr_engine.h"
#include "core/preset_manager/preset_manager.h"
#include "core/relic_detector/relic_detector.h"
#include "core/repo_cleaner/repo_cleaner.h"
#include "throwaway_data.h"

namespace tessera {
namespace {

constexpr int RELICS = 300;

std::string scenario_text() {
    std::ifstream in(TESSERA_LINE_CACHE_SCENARIO);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// "OCR:0.058s" of a pass's timing line, in seconds; 0 in any other line.
double ocr_seconds(const std::string& message) {
    const size_t at = message.find("OCR:");
    if (message.rfind("[耗时]", 0) != 0 || at == std::string::npos)
        return 0.0;
    return std::atof(message.c_str() + at + 4);
}

// range(0): 1 with the cache, 0 without.
void BM_LineCacheRun(benchmark::State& state) {
    const bool cached = state.range(0) == 1;
    for (auto _ : state) {
        test::XvfbSession x{2000, 1150};
        test::GameSimSession sim{x};
        if (!sim.start(scenario_text())) {
            state.SkipWithError(sim.error().c_str());
            return;
        }
        setenv("DISPLAY", x.display().c_str(), 1);
        const auto desktop = platform::create_native_desktop();
        const ThrowawayData data;
        PresetManager presets;
        RelicDetector detector;
        RepoCleaner cleaner(presets, &OCREngine::instance(), detector, *desktop);
        cleaner.line_cache().set_enabled(cached);
        using Clock = std::chrono::steady_clock;
        Clock::time_point first, last;
        double ocr = 0.0;
        size_t entries = 0, bytes = 0;
        cleaner.start_cleaning(RelicMode::NORMAL, CleaningAction::FAVORITE, RELICS, false, true,
                               [&](const std::string& message, LogLevel) {
                                   if (message.rfind("[1] ", 0) == 0)
                                       first = Clock::now();
                                   if (message.rfind("已达到最大检测数量", 0) == 0)
                                       last = Clock::now();
                                   if (message.rfind("文字识别缓存", 0) == 0) {
                                       entries = cleaner.line_cache().entries();
                                       bytes = cleaner.line_cache().bytes();
                                   }
                                   ocr += ocr_seconds(message);
                               });
        const LineCacheCounts& counts = cleaner.line_cache().counts();
        state.SetIterationTime(std::chrono::duration<double>(last - first).count() / (RELICS - 1));
        state.counters["relics"] = cleaner.stats().total_detected;
        state.counters["ocr_ms_per_relic"] =
            ocr * 1000.0 / std::max(1, cleaner.stats().total_detected);
        state.counters["lines"] = counts.lines;
        state.counters["hits"] = counts.hits;
        state.counters["hit_rate"] = counts.lines ? double(counts.hits) / counts.lines : 0.0;
        // Lines read while the screen settled, before the run asked for them.
        state.counters["read_ahead"] = counts.read_ahead;
        // With TESSERA_OCR_CACHE_VERIFY=1: hits whose fresh read differed.
        state.counters["mismatches"] = counts.mismatches;
        state.counters["entries"] = double(entries);
        state.counters["cache_MiB"] = double(bytes) / (1 << 20);
    }
}
BENCHMARK(BM_LineCacheRun)
    ->ArgName("cached")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessera

BENCHMARK_MAIN();
