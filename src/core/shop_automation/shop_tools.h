#pragma once

#include <vector>

#include "core/automation/reference_layout.h"
#include "core/automation/screen_layout.h"
#include "core/automation/settled_capture.h"
#include "core/run/game_session.h"
#include "core/run/run_context.h"
#include "core/settings/settings.h"
#include "core/shop_automation/shop_reader.h"

namespace tessera {

class LowConfidenceSink;

// The bought relic's affixes and title change with each relic shown: the
// settled looks of a shop run watch them.
inline std::vector<Region> shop_watched_regions() {
    return {layout::SHOP_AFFIX_AREA, layout::BOUGHT_RELIC_TITLE_REGION};
}

// What every step of one shop run works with. Not owned.
struct ShopTools {
    RunContext& run;
    GameSession& session;
    SettledCapture& settled;
    ShopReader& reader;
    const Settings& settings;
    // Lines the vocabulary barely knew go here; may be null.
    LowConfidenceSink* unknown_affixes = nullptr;

    void log(const std::string& message, LogLevel level = LogLevel::Info) const {
        run.log(message, level);
    }
};

}  // namespace tessera
