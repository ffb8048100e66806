#pragma once

#include <QSize>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "effect_texts.h"
#include "relic.h"

namespace tessera::sim {

using Json = nlohmann::ordered_json;

// Pictures a scenario paints instead of the shipped ones, as absolute paths;
// empty: the file of the data directory.
struct PictureFiles {
    std::string cup;          // scenario key icon_cup
    std::string bookmark;     // icon_bookmark
    std::string relic_goods;  // template_relic
};

// The player resizing the window mid-run: on the `press`-th arrival of `key`.
struct ScenarioResize {
    std::string key;
    int press = 1;
    QSize size;
};

// Everything a run of the simulator starts from. The file format is described
// in README.md; other people write scenarios, so it stays stable and unknown
// keys are refused rather than ignored.
struct Scenario {
    QSize client_size{1920, 1080};
    std::string start_screen = "ritual";  // "ritual", "merchant", "world", "title"
    std::string font = "Noto Sans CJK SC";
    int input_latency_ms = 30;
    int loading_ms = 1500;  // title screen: "f" until the world shows
    long long currency = 0;
    long long relic_price = 600;
    long long sale_refund = 100;
    int sell_tab_presses = 0;  // "f2" presses from the opening tab to the sell tab
    bool sort_dialog_first = false;
    bool filter_normal = false;
    bool filter_deepnight = false;
    std::vector<Relic> relics;
    std::vector<std::vector<AffixSlot>> stock_normal;
    std::vector<std::vector<AffixSlot>> stock_deepnight;
    int shop_scroll_presses = 3;  // "up" presses until the relic goods show
    std::string save_file;        // absolute; empty: no save file
    std::string game_version = "1.02";
    PictureFiles pictures;
    std::optional<ScenarioResize> resize;
};

struct ScenarioResult {
    Scenario scenario;
    std::string error;  // empty on success
};

// `base_dir` resolves a relative save_file and relative pictures; effect IDs
// are looked up in relic_effects.tsv of `data_dir`.
ScenarioResult parse_scenario(const std::string& text, const std::string& base_dir,
                              const std::string& data_dir);
ScenarioResult load_scenario(const std::string& path, const std::string& data_dir);

// Shared with the save file and the journal. A slot's line is a text or an
// effect ID; without `effects` (the save file, which holds texts) only texts.
std::vector<AffixSlot> parse_affixes(const Json& value, const std::string& where,
                                     EffectTexts* effects, std::string& error);
Json affixes_to_json(const std::vector<AffixSlot>& slots);
Json relic_to_json(const Relic& relic);
// Reads a relic of the scenario's or the save file's form.
bool relic_from_json(const Json& value, const std::string& where, EffectTexts* effects,
                     Relic& relic, std::string& error);

}  // namespace tessera::sim
