#pragma once

#include <optional>
#include <string>

#include "core/automation/reference_layout.h"
#include "core/ocr_engine/affix_classification.h"
#include "core/preset_manager/relic_mode.h"
#include "core/shop_automation/shop_tools.h"

namespace tessera {

// The goods' point for a version ("new" or "old") and a mode; absent for a
// pair the merchant does not sell.
std::optional<Point> relic_goods_point(const std::string& version, RelicMode mode);

// What the screen showed after the purchase keys.
struct PurchaseSeen {
    enum class Kind {
        SHOWN,    // the bought relics are on the screen
        REFUSED,  // the game said the currency does not cover ten
        FAILED,   // neither: the purchase did not go through, or cannot be told
    };
    Kind kind = Kind::FAILED;
    // Of a shown purchase, the first relic as it was read to tell; absent
    // when the screen moved on but showed no readable relic yet.
    std::optional<ClassificationResult> first_relic;
};

// Buying ten relics at the merchant, and telling from the screen whether the
// game took it.
class ShopPurchase {
  public:
    // Looks at a purchase dialog that is still shown before it counts as stuck.
    static constexpr int PURCHASE_LOOKS = 3;
    // Looks at the purchase animation, which the last "f" skips (and which
    // ends by itself in a few seconds), before the purchase counts as stuck.
    static constexpr int ANIMATION_LOOKS = 4;

    explicit ShopPurchase(const ShopTools& tools)
        : tools_(tools), text_(tools.reader.text_reader()) {}

    // The purchase keys, with the pointer first moved to `goods` when given
    // (it stays on the goods from one purchase to the next). False when a
    // key could not be sent.
    bool buy_ten(const std::optional<Point>& goods);
    PurchaseSeen confirm(RelicMode mode);

  private:
    ShopTools tools_;
    ScreenTextReader text_;
};

}  // namespace tessera
