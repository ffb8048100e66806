// One save-load reroll beyond the waits it is built of (the key waits, the
// title wait, half a second per load attempt, the settling), against the
// game simulator on a throwaway Xvfb with its save in a temporary APPDATA:
// what is left is the key holds, the restore's copies, and the capture and
// read of the world's corner per attempt. Its parts are timed apart too.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <memory>

#include "core/ocr_engine/ocr_engine.h"
#include "core/preset_manager/preset_manager.h"
#include "core/run/game_session.h"
#include "core/shop_automation/merchant_screen.h"
#include "core/shop_automation/reroll_backup.h"
#include "core/shop_automation/save_load_reroll.h"
#include "core/shop_automation/shop_run_options.h"
#include "core/utils/json_file.h"
#include "core/utils/paths.h"
#include "platform/desktop.h"
#include "support/game_sim_session.h"
#include "support/shop_rig.h"
#include "support/xvfb_session.h"

namespace tessera {
namespace {

namespace fs = std::filesystem;

constexpr char STEAM_ID[] = "76561198000000001";

// A machine in a temporary folder: Steam's login file, APPDATA, the
// application root; the simulator keeps its save where the store looks.
struct Machine {
    QTemporaryDir dir;
    fs::path root() const { return dir.path().toStdString(); }
    fs::path save() const { return root() / "AppData" / "Nightreign" / STEAM_ID / "NR0000.sl2"; }

    Machine() {
        fs::create_directories(root() / "Steam" / "config");
        std::ofstream(root() / "Steam" / "config" / "loginusers.vdf")
            << "\"users\"\n{\n\t\"" << STEAM_ID
            << "\"\n\t{\n\t\t\"AccountName\"\t\t\"bench\"\n\t\t\"MostRecent\"\t\t\"1\"\n\t}\n}\n";
        qputenv("APPDATA", QByteArray::fromStdString((root() / "AppData").string()));
        override_roots((root() / "app").string(), get_resource_root());
    }
};

// The simulator on the merchant's screen and a save-load shop over it.
struct Reroll {
    Machine machine;
    test::XvfbSession x{2080, 1160};
    test::GameSimSession sim{x};
    std::unique_ptr<platform::Desktop> desktop;
    std::unique_ptr<PresetManager> presets;
    std::unique_ptr<test::ShopRig> shop;
    RerollBackup backup;
    ShopRunOptions options;
    std::string error;

    Reroll() {
        const Json scenario = {{"start_screen", "merchant"}, {"currency", 30000},
                               {"input_latency_ms", 30},     {"loading_ms", 300},
                               {"save_file", machine.save().string()}};
        if (!sim.start(scenario.dump())) {
            error = sim.error();
            return;
        }
        qputenv("DISPLAY", QByteArray::fromStdString(x.display()));
        Result<RerollBackup> prepared = prepare_reroll_backup((machine.root() / "Steam").string());
        if (!prepared) {
            error = prepared.error();
            return;
        }
        backup = std::move(*prepared);
        options.sl_mode_enabled = true;
        options.sl_qualified_target = 1;
        options.save_manager = backup.store.get();
        options.steam_id = backup.steam_id;
        options.backup_path = backup.backup_path;
        presets = std::make_unique<PresetManager>();
        desktop = platform::create_native_desktop();
        shop = std::make_unique<test::ShopRig>(*desktop, &OCREngine::instance());
        shop->session.open();
    }
};

Reroll& reroll() {
    static Reroll instance;
    return instance;
}

#define NEED_REROLL(state)                           \
    if (!reroll().error.empty()) {                   \
        state.SkipWithError(reroll().error.c_str()); \
        return;                                      \
    }

// The load attempts of the last reroll: the "f" keys after the save the
// quit wrote.
int load_attempts(const Json& journal) {
    int attempts = 0;
    for (const Json& event : journal["events"]) {
        if (event["type"] == "save_written")
            attempts = 0;
        else if (event["type"] == "key" && event["key"] == "f")
            ++attempts;
    }
    return attempts;
}

void BM_RerollOverhead(benchmark::State& state) {
    NEED_REROLL(state);
    Reroll& r = reroll();
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        const bool back = SaveLoadReroll(r.shop->tools(), r.options).run();
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!back) {
            state.SkipWithError("the reroll did not get back into the game");
            return;
        }
        const int attempts = load_attempts(r.sim.journal());
        state.counters["load_attempts"] = attempts;
        state.SetIterationTime(seconds - (2.5 + 5.0 + 0.5 * attempts + 2.0));
        if (!MerchantScreen(r.shop->tools()).enter()) {
            state.SkipWithError("the merchant did not open again");
            return;
        }
    }
}
BENCHMARK(BM_RerollOverhead)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The corner read of one load attempt, on the world screen the reroll left.
void BM_RerollWorldCheck(benchmark::State& state) {
    NEED_REROLL(state);
    GameSession& session = reroll().shop->session;
    for (auto _ : state) {
        const cv::Mat corner = region_of(session.look(), layout::GAME_DETECT_REGION);
        benchmark::DoNotOptimize(OCREngine::instance().recognize_raw(corner));
    }
}
BENCHMARK(BM_RerollWorldCheck)->Unit(benchmark::kMillisecond);

// The restore alone: the ".bak" copy of the save and the backup copied over
// it, for the simulator's small save and for a save the size of the game's.
void BM_RerollRestore(benchmark::State& state) {
    const Machine machine;
    const fs::path backup = machine.root() / "backup.sl2";
    fs::create_directories(machine.save().parent_path());
    const std::string bytes(std::size_t(state.range(0)), 's');
    std::ofstream(backup, std::ios::binary) << bytes;
    std::ofstream(machine.save(), std::ios::binary) << bytes;
    SaveManager store((machine.root() / "Steam").string());
    for (auto _ : state) {
        if (!store.restore_save(STEAM_ID, backup.string()))
            state.SkipWithError("the restore failed");
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(BM_RerollRestore)->Arg(4 << 10)->Arg(28 << 20)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessera
