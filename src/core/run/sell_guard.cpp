#include "core/run/sell_guard.h"

#include "core/preset_manager/preset_manager.h"

namespace tessera {
namespace {

bool any_active_affix(const PresetList& dedicated) {
    for (const Preset& preset : dedicated) {
        if (preset.is_active && !preset.affixes.empty())
            return true;
    }
    return false;
}

}  // namespace

// The cleaning run matches with the general preset whether it is switched
// on or not; the shop only with switched-on presets.
bool cleaning_would_sell_everything(const PresetManager& presets, RelicMode mode,
                                    CleaningAction action) {
    if (action != CleaningAction::SELL)
        return false;
    const auto general = presets.get_general_preset(mode);
    if (general && !general->affixes.empty())
        return false;
    return !any_active_affix(presets.get_active_dedicated_presets(mode));
}

bool shop_would_sell_everything(const PresetManager& presets, RelicMode mode) {
    const auto general = presets.get_general_preset(mode);
    if (general && general->is_active && !general->affixes.empty())
        return false;
    return !any_active_affix(presets.get_dedicated_presets(mode));
}

}  // namespace tessera
