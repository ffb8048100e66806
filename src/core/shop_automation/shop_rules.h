#pragma once

#include <optional>
#include <string>

#include "core/ocr_engine/affix_classification.h"
#include "core/preset_manager/preset.h"
#include "core/preset_manager/relic_mode.h"
#include "core/run/run_context.h"

// The shop's pure rules: whether a bought relic is kept, and what the
// currency text on the merchant's screen reads as.
namespace tessera {

class PresetManager;

// The presets a shop run judges by, read once at its start.
struct ShopPresets {
    std::optional<Preset> general;
    PresetList dedicated;             // every dedicated preset of the mode, inactive ones too
    std::optional<Preset> blacklist;  // deep night only
};
ShopPresets load_shop_presets(PresetManager& presets, RelicMode mode);

// True when the relic qualifies. Unlike the repository's rule it honours the
// "is_active" flag of the general preset and of the blacklist, judges by the
// active dedicated presets alone when there is no active general preset, and
// skips inactive dedicated presets itself (it gets the mode's whole list).
bool shop_match_affixes(const ClassificationResult& result, const std::optional<Preset>& general,
                        const PresetList& dedicated, const std::optional<Preset>& blacklist,
                        bool require_double);
inline bool shop_match_affixes(const ClassificationResult& result, const ShopPresets& presets,
                               bool require_double) {
    return shop_match_affixes(result, presets.general, presets.dedicated, presets.blacklist,
                              require_double);
}

// The amount a currency text shows: its digit characters in order, anything
// else dropped; full-width digits count. Absent, with a warning in the log,
// when there is no digit or a digit without a decimal value (a superscript two,
// say). More digits than 64 bits hold read as the largest amount, which is
// above every threshold of a run.
std::optional<long long> read_currency_text(const std::string& text, const LogCallback& log);

}  // namespace tessera
