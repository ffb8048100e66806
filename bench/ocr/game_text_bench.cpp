// Exact reads of every effect of the game, drawn by the simulator on the
// relic screen and read through the classified read, at 1920 x 1080 and
// 1280 x 720: counters "exact" and "missed" (the misses are printed once on
// stderr), and the time per relic read.
//
//   bench_game_texts [benchmark flags]
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <chrono>
#include <filesystem>
#include <iostream>

#include "game_text_table.h"
#include "shipped_engine.h"

namespace {

using namespace tessera;

const std::string SOURCE = TESSERA_SOURCE_DIR;

OCREngine& engine() {
    static OCREngine* instance = [] {
        std::string error;
        auto built = test::quiet_shipped_engine(SOURCE, error);
        if (!built) {
            std::cerr << error << "\n";
            std::exit(1);
        }
        return built.release();
    }();
    return *instance;
}

void BM_GameTextsExact(benchmark::State& state) {
    const QSize size(int(state.range(0)), int(state.range(0)) * 9 / 16);
    const EffectCatalogue catalogue =
        EffectCatalogue::read(SOURCE + "/data/" + EFFECT_CATALOGUE_FILE);
    const auto relics = test::game_text_table(catalogue);
    test::TableRead read;
    double seconds = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        read = test::read_game_text_table(engine(), relics, size, SOURCE + "/data");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!read.error.empty()) {
            state.SkipWithError(read.error.c_str());
            return;
        }
    }
    state.counters["effects"] = double(read.effects);
    state.counters["exact"] = double(read.effects - read.missed);
    state.counters["missed"] = double(read.missed);
    // Drawing, cropping and reading one relic of up to six lines.
    state.counters["ms_per_relic"] =
        1000.0 * seconds / (double(relics.size()) * double(state.iterations()));
    if (read.missed)
        std::cerr << read.misses;
}
BENCHMARK(BM_GameTextsExact)->Arg(1920)->Arg(1280)->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
