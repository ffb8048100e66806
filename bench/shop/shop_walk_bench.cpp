// The walk of ten bought relics, per relic and stage by stage, against the
// game simulator on a throwaway Xvfb: the frame, the six line crops, the
// classified read, the verdict. The game's own waits (the settling of the
// screen after a key, the key hold of the input back end) are left out but
// for the settle, measured on its own, and for the batch walked whole.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <chrono>
#include <memory>

#include "core/automation/screen_layout.h"
#include "core/automation/settled_capture.h"
#include "core/ocr_engine/line_read_cache.h"
#include "core/ocr_engine/ocr_engine.h"
#include "core/preset_manager/preset_manager.h"
#include "core/shop_automation/bought_relic_walk.h"
#include "core/shop_automation/merchant_screen.h"
#include "core/shop_automation/shop_purchase.h"
#include "core/shop_automation/shop_rules.h"
#include "core/utils/json_file.h"
#include "core/utils/paths.h"
#include "platform/desktop.h"
#include "support/game_sim_session.h"
#include "support/game_text.h"
#include "support/shop_rig.h"
#include "support/tessera_run_session.h"
#include "support/xvfb_session.h"

namespace tessera {
namespace {

using namespace test::effect;
// Of data/relic_effects.tsv: a long effect, so the stock fills three lines.
constexpr std::int64_t DAGGERS_THREE = 7080000;

// The simulator on the results screen of one purchase, and a shop over it.
struct Walk {
    test::XvfbSession x{2080, 1160};
    test::GameSimSession sim{x};
    QTemporaryDir app_root;  // the presets file goes here, not into the checkout
    std::unique_ptr<platform::Desktop> desktop;
    std::unique_ptr<PresetManager> presets;
    std::unique_ptr<test::ShopRig> shop;
    std::string error;

    Walk() {
        const Json scenario = {{"start_screen", "merchant"},
                               {"currency", 100000},
                               {"shop_scroll_presses", 4},
                               {"shop_stock",
                                {{"normal",
                                  {test::shown_texts({PHYSICAL_ATTACK_2, VIGOR_3, DAGGERS_THREE}),
                                   test::shown_texts({STRENGTH_3, ARCANE_3, DAGGERS_THREE})}}}}};
        if (!sim.start(scenario.dump())) {
            error = sim.error();
            return;
        }
        qputenv("DISPLAY", QByteArray::fromStdString(x.display()));
        override_roots(app_root.path().toStdString(), get_resource_root());
        presets = std::make_unique<PresetManager>();
        presets->update_general_preset(RelicMode::NORMAL,
                                       test::affix_entries({PHYSICAL_ATTACK_2, VIGOR_3}));
        desktop = platform::create_native_desktop();
        shop = std::make_unique<test::ShopRig>(*desktop, &OCREngine::instance());
        shop->session.open();
        // As a shop run does: bought once the first relic shows, past the
        // purchase animation (which a skip key taken late leaves running).
        ShopPurchase purchase(shop->tools());
        if (!MerchantScreen(shop->tools()).find_goods() ||
            !purchase.buy_ten(relic_goods_point("new", RelicMode::NORMAL)) ||
            purchase.confirm(RelicMode::NORMAL).kind != PurchaseSeen::Kind::SHOWN)
            error = "the simulator's goods were not bought";
    }
};

Walk& walk() {
    static Walk instance;
    return instance;
}

#define NEED_WALK(state)                        \
    if (!walk().error.empty()) {                \
        state.SkipWithError(walk().error.c_str()); \
        return;                                 \
    }

void BM_ShopWalkFrame(benchmark::State& state) {
    NEED_WALK(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(walk().shop->session.look());
}
BENCHMARK(BM_ShopWalkFrame)->Unit(benchmark::kMillisecond);

void BM_ShopWalkLineRois(benchmark::State& state) {
    NEED_WALK(state);
    const auto frame = walk().shop->session.look();
    for (auto _ : state)
        benchmark::DoNotOptimize(shop_affix_lines(frame));
}
BENCHMARK(BM_ShopWalkLineRois)->Unit(benchmark::kMicrosecond);

void BM_ShopWalkClassify(benchmark::State& state) {
    NEED_WALK(state);
    const auto lines = shop_affix_lines(walk().shop->session.look());
    for (auto _ : state) {
        const ClassificationResult result =
            OCREngine::instance().recognize_with_classification_from_lines(lines,
                                                                           RelicMode::NORMAL);
        if (!result.success || result.affixes.size() != 3)
            state.SkipWithError("the bought relic was not read");
    }
}
BENCHMARK(BM_ShopWalkClassify)->Unit(benchmark::kMillisecond);

void BM_ShopWalkVerdict(benchmark::State& state) {
    NEED_WALK(state);
    const ClassificationResult result =
        OCREngine::instance().recognize_with_classification_from_lines(
            shop_affix_lines(walk().shop->session.look()), RelicMode::NORMAL);
    const auto presets = load_shop_presets(*walk().presets, RelicMode::NORMAL);
    for (auto _ : state) {
        benchmark::DoNotOptimize(shop_match_affixes(result, presets.general, presets.dedicated,
                                                    presets.blacklist, true));
    }
}
BENCHMARK(BM_ShopWalkVerdict)->Unit(benchmark::kMicrosecond);

// One relic of the walk whole, as the run does it, without its key press.
void BM_ShopWalkRelic(benchmark::State& state) {
    NEED_WALK(state);
    const auto presets = load_shop_presets(*walk().presets, RelicMode::NORMAL);
    for (auto _ : state) {
        const ClassificationResult result =
            OCREngine::instance().recognize_with_classification_from_lines(
                shop_affix_lines(walk().shop->session.look()), RelicMode::NORMAL);
        benchmark::DoNotOptimize(shop_match_affixes(result, presets.general, presets.dedicated,
                                                    presets.blacklist, true));
    }
}
BENCHMARK(BM_ShopWalkRelic)->Unit(benchmark::kMillisecond);

// The settle after "right" (keep) on the bought relics, as the walk waits it:
// the stock deals two sets of affixes in turn, so the affixes change with
// every relic. Last, as it walks on through the ten.
void BM_ShopWalkSettle(benchmark::State& state) {
    NEED_WALK(state);
    SettledCapture& settled = walk().shop->settled;
    settled.capture();
    for (auto _ : state) {
        settled.press("right");
        if (!settled.capture().moved)
            state.SkipWithError("the key was not answered");
    }
}
BENCHMARK(BM_ShopWalkSettle)->UseRealTime()->Iterations(8)->Unit(benchmark::kMillisecond);

// The walk of one batch whole, as a shop run walks it, per bought relic:
// each relic settled, read (its lines read ahead into the run's cache while
// its picture settles), judged, and kept or sold with its key. Half the
// batch is sold. A simulator of its own, so that the other figures' screen
// stays as it was.
void BM_ShopWalkBatch(benchmark::State& state) {
    static Walk own;
    if (!own.error.empty()) {
        state.SkipWithError(own.error.c_str());
        return;
    }
    LineReadCache cache;
    OcrShopReader reader(&OCREngine::instance(), &cache);
    const ShopPresets presets = load_shop_presets(*own.presets, RelicMode::NORMAL);
    for (auto _ : state) {
        cache.start();
        ShopTally tally;
        tally.stats.total_purchased = BoughtRelicWalk::BATCH;
        own.shop->settled.reset();
        const auto start = std::chrono::steady_clock::now();
        BoughtRelicWalk(own.shop->tools(&reader), presets, RelicMode::NORMAL, true, tally)
            .walk(std::nullopt);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds / BoughtRelicWalk::BATCH);
        state.counters["sold"] = tally.stats.sold;
        state.counters["kept"] = tally.stats.qualified;
        state.counters["lines"] = cache.counts().lines;
        state.counters["hits"] = cache.counts().hits;
        state.counters["read_ahead"] = cache.counts().read_ahead;
    }
}
BENCHMARK(BM_ShopWalkBatch)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessera
