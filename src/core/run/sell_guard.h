#pragma once

#include <string>

#include "core/preset_manager/relic_mode.h"
#include "core/repo_cleaner/cleaning_action.h"

namespace tessera {

class PresetManager;

// What the player is asked, or tessera-run refuses with, before a run that
// no preset protects: every relic it may sell would be sold.
inline constexpr const char* SELL_EVERYTHING_WARNING =
    "当前模式没有任何预设词条，售出模式会卖掉所有未收藏、未装备的遗物";

// True when a sell cleaning run of `mode` would find no wanted affix in the
// presets it uses (the general preset and the active dedicated ones).
bool cleaning_would_sell_everything(const PresetManager& presets, RelicMode mode,
                                    CleaningAction action);
// The same for a shop run, which sells every bought relic it does not keep.
bool shop_would_sell_everything(const PresetManager& presets, RelicMode mode);

}  // namespace tessera
