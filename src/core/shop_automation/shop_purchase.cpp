#include "core/shop_automation/shop_purchase.h"

#include <map>
#include <utility>

#include "core/automation/screen_checks.h"
#include "core/automation/screen_layout.h"

namespace tessera {

std::optional<Point> relic_goods_point(const std::string& version, RelicMode mode) {
    // Four goods in one row.
    static const std::map<std::pair<std::string, RelicMode>, Point> POINTS = {
        {{"new", RelicMode::NORMAL}, layout::NEW_NORMAL_GOODS},
        {{"old", RelicMode::NORMAL}, layout::OLD_NORMAL_GOODS},
        {{"new", RelicMode::DEEPNIGHT}, layout::NEW_DEEPNIGHT_GOODS},
        {{"old", RelicMode::DEEPNIGHT}, layout::OLD_DEEPNIGHT_GOODS},
    };
    const auto it = POINTS.find({version, mode});
    if (it == POINTS.end())
        return std::nullopt;
    return it->second;
}

// "f" buys, "f2" asks for ten, "f" confirms and "f" skips the animation.
// Whether the game took it is for the screen to say (confirm).
bool ShopPurchase::buy_ten(const std::optional<Point>& goods) {
    tools_.settled.mark_before();
    if (goods) {
        if (!tools_.session.move_pointer(*goods))
            return false;
        tools_.run.wait(0.1);
    }
    if (tools_.settled.press("f") == KeySend::NOT_SENT)
        return false;
    tools_.run.wait(0.3);
    for (const char* key : {"f2", "f", "f"}) {
        if (tools_.settled.press(key) == KeySend::NOT_SENT)
            return false;
    }
    return true;
}

// Bought relics on screen are the proof of a purchase; the purchase dialog
// still open says why there are none. A screen that changed but shows no
// readable relic is taken as the bought relics, which the walk reads again.
PurchaseSeen ShopPurchase::confirm(RelicMode mode) {
    using Kind = PurchaseSeen::Kind;
    int animation_looks = 0;
    for (int looks = 1;; ++looks) {
        const SettledFrame look = tools_.settled.capture();
        if (!look.frame)
            return {Kind::FAILED, std::nullopt};
        ClassificationResult first =
            tools_.reader.read_relic(shop_affix_lines(look.frame), mode, tools_.unknown_affixes);
        if (first.success)
            return {Kind::SHOWN, std::move(first)};
        if (read_purchase_refusal(*look.frame, text_).passed)
            return {Kind::REFUSED, std::nullopt};
        // The animation before the bought relics: the last "f" skips it a
        // moment later, or it ends by itself.
        if (read_purchase_animation(*look.frame, text_).passed) {
            if (look.stopped || ++animation_looks > ANIMATION_LOOKS)
                return {Kind::FAILED, std::nullopt};
            --looks;
            tools_.settled.key_sent();
            continue;
        }
        if (!read_purchase_dialog(*look.frame, text_).passed)
            return {look.moved ? Kind::SHOWN : Kind::FAILED, std::nullopt};
        // The game takes the last keys a moment after they are sent: the
        // dialog may still be on its way out, or its answer on its way in.
        if (looks == PURCHASE_LOOKS || look.stopped) {
            tools_.settled.press("q");  // the dialog of a purchase that did not go through
            tools_.run.wait(0.5);
            return {Kind::FAILED, std::nullopt};
        }
        tools_.settled.key_sent();
    }
}

}  // namespace tessera
