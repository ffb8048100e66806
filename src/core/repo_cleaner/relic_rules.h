#pragma once

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/ocr_engine/affix_classification.h"
#include "core/preset_manager/preset.h"
#include "core/relic_detector/relic_states.h"
#include "core/repo_cleaner/cleaning_action.h"

// Whether a relic is handled at all, and whether a handled one is worth
// keeping, as pure rules over data.
namespace tessera {

struct MatchDetail {
    std::string affix;
    std::string matched_vocab;
    double similarity = 1.0;
};

struct MatchResult {
    bool qualified = false;
    std::string
        reason;  // "single_positive", "blacklist_match", "insufficient_matches", or "{label}_match"
    int positive_matches = 0;
    int negative_matches = 0;
    std::vector<MatchDetail> details;
    // An affix line could not be read as any affix (an unreadable tier, two
    // effects equally near, a text the vocabulary lacks): the relic is never
    // sold or unfavourited on what was read of the rest.
    bool in_doubt = false;
};

// True: pass the relic over.
bool should_skip_relic(RelicState state, CleaningAction action, bool allow_favorited);

// What a cleaning run does with a judged relic it did not skip. The run and
// its preview both follow this, so that the preview says what the run does.
enum class RelicAction { KEEP, SELL, UNFAVOURITE_AND_SELL, FAVOURITE, UNFAVOURITE };
RelicAction relic_action(CleaningAction action, const MatchResult& match, RelicState state);

// One point and one detail per positive affix whose text is in `vocabulary`.
std::pair<int, std::vector<MatchDetail>> count_positive_matches(
    const std::vector<AffixRecord>& positive_affixes, const std::set<std::string>& vocabulary);

// Judges a classified relic against the general preset, the active dedicated
// presets (each tried united with the general one) and the blacklist. A relic
// with an unknown affix that nothing else qualifies is "unknown_affix", in doubt.
MatchResult match_affixes(const ClassificationResult& result, const std::optional<Preset>& general,
                          const PresetList& dedicated, const std::optional<Preset>& blacklist,
                          bool require_double);

}  // namespace tessera
