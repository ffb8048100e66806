#include "core/repo_cleaner/relic_rules.h"

#include <gtest/gtest.h>

namespace tessera {
namespace {

TEST(SkipRule, FollowsTheStateTable) {
    struct Case {
        RelicState state;
        bool sell_skip, sell_skip_allowed, favorite_skip, favorite_skip_allowed;
    };
    const Case cases[] = {
        {RelicState::LIGHT, false, false, false, false},
        {RelicState::DARK_F, true, false, true, false},
        {RelicState::DARK_E, true, true, false, false},
        {RelicState::DARK_FE, true, true, true, false},
        {RelicState::DARK_O, true, true, false, false},
        {RelicState::UNKNOWN, true, true, true, true},  // no cursor: nothing to act on
    };
    for (const Case& c : cases) {
        const CleaningAction sell = CleaningAction::SELL;
        const CleaningAction favorite = CleaningAction::FAVORITE;
        EXPECT_EQ(should_skip_relic(c.state, sell, false), c.sell_skip)
            << relic_state_code(c.state);
        EXPECT_EQ(should_skip_relic(c.state, sell, true), c.sell_skip_allowed)
            << relic_state_code(c.state);
        EXPECT_EQ(should_skip_relic(c.state, favorite, false), c.favorite_skip)
            << relic_state_code(c.state);
        EXPECT_EQ(should_skip_relic(c.state, favorite, true), c.favorite_skip_allowed)
            << relic_state_code(c.state);
    }
}

AffixRecord affix(const std::string& text, bool positive = true) {
    return {text, text, positive, false, 1.0};
}

Preset preset(const std::string& name, std::vector<std::string> affixes) {
    return {name, name, "", std::move(affixes), false, true};
}

TEST(MatchRule, FollowsTheMatchTable) {
    const Preset general = preset("G", {"P"});
    const Preset empty_general = preset("G", {});
    struct Case {
        const char* name;
        std::vector<AffixRecord> affixes;
        std::optional<Preset> general;
        PresetList dedicated;
        std::optional<Preset> blacklist;
        bool require_double;
        bool qualified;
        std::string reason;
        int positive_matches;
        int negative_matches;
    };
    const Case cases[] = {
        {"best dedicated wins", {affix("P"), affix("Q"), affix("R")}, general,
         {preset("X", {"Q"}), preset("Y", {"Q", "R"})}, std::nullopt, true, true, "G+Y_match", 3, 0},
        {"tie keeps the earlier", {affix("P"), affix("Q"), affix("R")}, general,
         {preset("X", {"Q", "R"}), preset("Y", {"Q", "R"})}, std::nullopt, true, true, "G+X_match", 3, 0},
        {"general alone, two", {affix("P"), affix("P2")}, preset("G", {"P", "P2"}), {}, std::nullopt,
         true, true, "G_match", 2, 0},
        {"three needed", {affix("P"), affix("P2")}, preset("G", {"P", "P2"}), {}, std::nullopt,
         false, false, "insufficient_matches", 2, 0},
        {"single positive beats the blacklist", {affix("P"), affix("N1", false), affix("N2", false)},
         general, {}, preset("B", {"N1"}), true, false, "single_positive", 0, 0},
        {"blacklisted negative", {affix("P"), affix("P2"), affix("N1", false)},
         preset("G", {"P", "P2"}), {}, preset("B", {"N1"}), true, false, "blacklist_match", 0, 1},
        {"no positive, clean", {affix("N1", false)}, general, {}, preset("B", {"Z"}), true, false,
         "insufficient_matches", 0, 0},
        {"no positive, blacklisted", {affix("N1", false)}, general, {}, preset("B", {"N1"}), true,
         false, "blacklist_match", 0, 1},
        {"positives never meet the blacklist", {affix("P"), affix("P2")}, preset("G", {"P", "P2"}), {},
         preset("B", {"P"}), true, true, "G_match", 2, 0},
        {"dedicated needs a general preset", {affix("P"), affix("Q"), affix("R")}, std::nullopt,
         {preset("X", {"P", "Q", "R"})}, std::nullopt, true, false, "insufficient_matches", 0, 0},
        {"empty general: the dedicated set alone", {affix("P"), affix("Q"), affix("R")},
         empty_general, {preset("X", {"P", "Q", "R"})}, std::nullopt, false, true, "G+X_match", 3, 0},
        {"same text twice counts twice", {affix("P"), affix("P")}, general, {}, std::nullopt, true,
         true, "G_match", 2, 0},
    };
    for (const Case& c : cases) {
        ClassificationResult result;
        result.affixes = c.affixes;
        const MatchResult match =
            match_affixes(result, c.general, c.dedicated, c.blacklist, c.require_double);
        EXPECT_EQ(match.qualified, c.qualified) << c.name;
        EXPECT_EQ(match.reason, c.reason) << c.name;
        EXPECT_EQ(match.positive_matches, c.positive_matches) << c.name;
        EXPECT_EQ(match.negative_matches, c.negative_matches) << c.name;
        EXPECT_EQ(match.details.size(), std::size_t(c.positive_matches)) << c.name;
    }
}

// A line that named no affix may be the affix the presets want: the relic is
// in doubt, and unless the rest qualifies it, that is its reason.
TEST(MatchRule, AnUnknownLinePutsTheRelicInDoubt) {
    struct Case {
        const char* name;
        std::vector<AffixRecord> affixes;
        bool qualified;
        std::string reason;
    };
    const Preset general = preset("G", {"P", "P2"});
    const Case cases[] = {
        {"single positive", {affix("P")}, false, "unknown_affix"},
        {"too few matches", {affix("P"), affix("Q")}, false, "unknown_affix"},
        {"qualified all the same", {affix("P"), affix("P2")}, true, "G_match"},
    };
    for (const Case& c : cases) {
        ClassificationResult result;
        result.affixes = c.affixes;
        result.unknown_affixes = {"?"};
        const MatchResult match = match_affixes(result, general, {}, std::nullopt, true);
        EXPECT_EQ(match.qualified, c.qualified) << c.name;
        EXPECT_EQ(match.reason, c.reason) << c.name;
        EXPECT_TRUE(match.in_doubt) << c.name;
    }
}

TEST(ActionRule, ARelicInDoubtKeepsWhatItHas) {
    struct Case {
        CleaningAction mode;
        bool qualified, in_doubt;
        RelicState state;
        RelicAction action;
    };
    const Case cases[] = {
        {CleaningAction::SELL, false, false, RelicState::LIGHT, RelicAction::SELL},
        {CleaningAction::SELL, false, false, RelicState::DARK_F, RelicAction::UNFAVOURITE_AND_SELL},
        {CleaningAction::SELL, false, false, RelicState::DARK_E, RelicAction::KEEP},
        {CleaningAction::SELL, true, false, RelicState::LIGHT, RelicAction::KEEP},
        {CleaningAction::SELL, false, true, RelicState::LIGHT, RelicAction::KEEP},
        {CleaningAction::SELL, false, true, RelicState::DARK_F, RelicAction::KEEP},
        {CleaningAction::FAVORITE, true, false, RelicState::LIGHT, RelicAction::FAVOURITE},
        {CleaningAction::FAVORITE, true, true, RelicState::LIGHT, RelicAction::FAVOURITE},
        {CleaningAction::FAVORITE, false, false, RelicState::DARK_F, RelicAction::UNFAVOURITE},
        {CleaningAction::FAVORITE, false, true, RelicState::DARK_F, RelicAction::KEEP},
        {CleaningAction::FAVORITE, false, false, RelicState::LIGHT, RelicAction::KEEP},
    };
    for (const Case& c : cases) {
        MatchResult match;
        match.qualified = c.qualified;
        match.in_doubt = c.in_doubt;
        EXPECT_EQ(relic_action(c.mode, match, c.state), c.action)
            << cleaning_action_key(c.mode) << " " << relic_state_code(c.state)
            << (c.qualified ? " qualified" : "") << (c.in_doubt ? " in doubt" : "");
    }
}

}  // namespace
}  // namespace tessera
