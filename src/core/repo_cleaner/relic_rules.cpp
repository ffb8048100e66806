#include "core/repo_cleaner/relic_rules.h"

#include <tuple>

#include "core/relic_detector/relic_states.h"

namespace tessera {

bool should_skip_relic(RelicState state, CleaningAction action, bool allow_favorited) {
    if (action == CleaningAction::SELL) {
        if (state == RelicState::LIGHT)
            return false;
        if (state == RelicState::DARK_F)
            return !allow_favorited;
        return true;  // equipped, official and unknown states are never sold
    }
    if (state == RelicState::UNKNOWN)
        return true;
    if (state == RelicState::DARK_F || state == RelicState::DARK_FE)
        return !allow_favorited;
    return false;
}

// Sell: an unwanted relic goes when it is free or only favourited.
// Favourite: a wanted free relic is favourited, an unwanted favourited one
// loses its mark. A relic in doubt keeps what it has.
RelicAction relic_action(CleaningAction action, const MatchResult& match, RelicState state) {
    const bool qualified = match.qualified;
    const bool light = state == RelicState::LIGHT;
    const bool favorited = state == RelicState::DARK_F;
    if (action == CleaningAction::SELL) {
        if (qualified || match.in_doubt || (!light && !favorited))
            return RelicAction::KEEP;
        return favorited ? RelicAction::UNFAVOURITE_AND_SELL : RelicAction::SELL;
    }
    if (qualified && light)
        return RelicAction::FAVOURITE;
    if (!qualified && favorited && !match.in_doubt)
        return RelicAction::UNFAVOURITE;
    return RelicAction::KEEP;
}

std::pair<int, std::vector<MatchDetail>> count_positive_matches(
    const std::vector<AffixRecord>& positive_affixes, const std::set<std::string>& vocabulary) {
    std::vector<MatchDetail> details;
    for (const AffixRecord& affix : positive_affixes) {
        if (vocabulary.count(affix.cleaned_text)) {
            details.push_back({affix.cleaned_text, affix.cleaned_text, 1.0});
        }
    }
    return {int(details.size()), std::move(details)};
}

MatchResult match_affixes(const ClassificationResult& result, const std::optional<Preset>& general,
                          const PresetList& dedicated, const std::optional<Preset>& blacklist,
                          bool require_double) {
    std::vector<AffixRecord> positive;
    std::vector<AffixRecord> negative;
    for (const AffixRecord& affix : result.affixes) {
        (affix.is_positive ? positive : negative).push_back(affix);
    }
    // A line that named no affix may be the relic's second positive.
    const bool in_doubt = !result.unknown_affixes.empty();
    if (positive.size() == 1) {
        return {false, in_doubt ? "unknown_affix" : "single_positive", 0, 0, {}, in_doubt};
    }
    if (blacklist) {
        const std::set<std::string> banned(blacklist->affixes.begin(), blacklist->affixes.end());
        for (const AffixRecord& affix : negative) {
            if (banned.count(affix.cleaned_text)) {
                return {false, "blacklist_match", 0, 1, {}};
            }
        }
    }
    const int required = require_double ? 2 : 3;

    int best_count = 0;
    std::string best_label;
    std::vector<MatchDetail> best_details;
    if (general) {
        const std::set<std::string> general_set(general->affixes.begin(), general->affixes.end());
        if (dedicated.empty()) {
            std::tie(best_count, best_details) = count_positive_matches(positive, general_set);
            best_label = general->name;
        }
        for (const Preset& preset : dedicated) {
            std::set<std::string> united = general_set;
            united.insert(preset.affixes.begin(), preset.affixes.end());
            auto [count, details] = count_positive_matches(positive, united);
            // Ties keep the earlier preset; nothing replaces the start at 0.
            if (count > best_count) {
                best_count = count;
                best_label = general->name + "+" + preset.name;
                best_details = std::move(details);
            }
        }
    }
    const bool qualified = best_count >= required;
    std::string reason = qualified  ? best_label + "_match"
                         : in_doubt ? "unknown_affix"
                                    : "insufficient_matches";
    return {qualified, std::move(reason), best_count, 0, std::move(best_details), in_doubt};
}

}  // namespace tessera
