#pragma once

#include <optional>
#include <string>

#include "core/ocr_engine/affix_classification.h"
#include "core/preset_manager/relic_mode.h"
#include "core/shop_automation/shop_rules.h"
#include "core/shop_automation/shop_stats.h"
#include "core/shop_automation/shop_tools.h"

namespace tessera {

// The walk of the ten relics one purchase shows: each is read, judged and
// kept ("right") or sold ("3"), and counted once the screen shows it.
class BoughtRelicWalk {
  public:
    static constexpr int BATCH = 10;

    BoughtRelicWalk(const ShopTools& tools, const ShopPresets& presets, RelicMode mode,
                    bool require_double, ShopTally& tally)
        : tools_(tools),
          presets_(presets),
          mode_(mode),
          require_double_(require_double),
          tally_(tally) {}

    // The batch just bought, whose first relic was read when the purchase
    // was confirmed (absent when it could not be read then). Returns when the
    // ten are walked, the run stopped or a key could not be sent.
    void walk(std::optional<ClassificationResult> first_relic);

  private:
    // A sale sent with "3", counted once the next screen shows it.
    struct Sale {
        bool pending = false;
    };
    ClassificationResult _read_relic(Sale& sale, bool& stopped);
    void _confirm_sale(Sale& sale, const SettledFrame& look);
    // Judges and acts on one read relic; false when its key was not sent.
    bool _keep_or_sell(const ClassificationResult& result, int number, Sale& sale);

    ShopTools tools_;
    const ShopPresets& presets_;
    RelicMode mode_;
    bool require_double_;
    ShopTally& tally_;
};

}  // namespace tessera
