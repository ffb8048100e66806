#pragma once

#include <string>

#include "core/preset_manager/relic_mode.h"

namespace tessera {

class SaveManager;

// The inputs of one shop run.
struct ShopRunOptions {
    RelicMode mode = RelicMode::NORMAL;
    std::string version = "new";  // "new" or "old" goods of that kind
    long long stop_currency = 0;  // stop below it; 0: never read the currency
    bool require_double = true;   // two matching affixes qualify, else three

    // Save-load mode, taken only with a target above 0: instead of stopping
    // when the currency runs low, the run puts the save of its start back and
    // buys on until this many relics qualified.
    bool sl_mode_enabled = false;
    long long sl_qualified_target = 0;
    SaveManager* save_manager = nullptr;  // not owned; lives through the run
    std::string steam_id;
    std::string backup_path;

    bool save_load() const { return sl_mode_enabled && sl_qualified_target > 0; }
};

}  // namespace tessera
