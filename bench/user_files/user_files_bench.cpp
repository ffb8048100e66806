// Reading the user's files when they are large: a 5 MB presets file with
// thousands of dedicated presets, and a settings file with 100,000 keys.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>

#include "core/ocr_engine/effect_catalogue.h"
#include "core/preset_manager/preset_manager.h"
#include "core/settings/settings.h"
#include "core/utils/json_file.h"
#include "core/utils/paths.h"

namespace tessera {
namespace {

// Three entries of the shipped vocabulary, as a player's preset holds them.
std::string preset_affixes() {
    std::string list;
    for (const std::int64_t id : {7001402, 7000002, 7000201})
        list += (list.empty() ? "\"" : ", \"") + EffectCatalogue::shipped().find(id)->entry + "\"";
    return "[" + list + "]";
}

std::string big_presets_file(std::size_t bytes) {
    const std::string affixes = preset_affixes();
    std::string dedicated;
    for (int i = 0; dedicated.size() < bytes; ++i) {
        dedicated += (i ? ",\"" : "\"") + std::to_string(i) + "\": {\"name\": \"预设" +
                     std::to_string(i) + "\", \"affixes\": " + affixes + "}";
    }
    return "{\"version\": \"1.0\", \"normal_general\": null, \"deepnight_general\": null, "
           "\"normal_dedicated\": {" + dedicated +
           "}, \"deepnight_whitelist_dedicated\": {}, \"deepnight_blacklist\": null}";
}

void BM_LoadFiveMegabytePresets(benchmark::State& state) {
    QTemporaryDir root;
    override_roots(root.path().toStdString(), "");
    std::filesystem::create_directories(root.path().toStdString() + "/data");
    const std::string text = big_presets_file(5u << 20);
    std::ofstream(root.path().toStdString() + "/data/presets.json") << text;
    PresetManager store;
    for (auto _ : state)
        store.load_presets();
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(text.size()));
    state.counters["presets"] = double(store.get_dedicated_presets(RelicMode::NORMAL).size());
    override_roots("", "");
}
BENCHMARK(BM_LoadFiveMegabytePresets)->Unit(benchmark::kMillisecond);

// The parse alone, for comparison with the load above.
void BM_ParseFiveMegabytePresets(benchmark::State& state) {
    const std::string text = big_presets_file(5u << 20);
    for (auto _ : state)
        benchmark::DoNotOptimize(parse_json_text(text));
}
BENCHMARK(BM_ParseFiveMegabytePresets)->Unit(benchmark::kMillisecond);

void BM_LoadSettingsWithManyKeys(benchmark::State& state) {
    QTemporaryDir root;
    const std::string path = root.path().toStdString() + "/settings.json";
    std::string text = "{\"brightness_threshold\": 50";
    for (int i = 0; i < 100000; ++i)
        text += ",\"k" + std::to_string(i) + "\":" + std::to_string(i);
    std::ofstream(path) << text << "}";
    const SettingsStore store(path);
    for (auto _ : state)
        benchmark::DoNotOptimize(store.load());
}
BENCHMARK(BM_LoadSettingsWithManyKeys)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tessera

BENCHMARK_MAIN();
