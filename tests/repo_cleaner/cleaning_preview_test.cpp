#include "core/repo_cleaner/cleaning_preview.h"

#include <gtest/gtest.h>

#include "support/game_text.h"

namespace tessera {
namespace {

using test::affix_entry;

// Effects of data/relic_effects.tsv.
constexpr std::int64_t STRENGTH_1 = 7000300;
constexpr std::int64_t ENDURANCE_2 = 7000201;
constexpr std::int64_t DEXTERITY_1 = 7000400;
constexpr std::int64_t PHYSICAL_ATTACK_2 = 7001402;
constexpr std::int64_t LOWER_VIGOR = 6800000;  // a curse

AffixRecord affix(const std::string& text, bool positive = true) {
    return {text, text, positive, false, 1.0};
}

PreviewEntry entry(int place, PreviewGroup group, std::vector<AffixRecord> affixes) {
    PreviewEntry e;
    e.place = place;
    e.mode = RelicMode::DEEPNIGHT;
    e.state = RelicState::LIGHT;
    e.group = group;
    e.affixes = std::move(affixes);
    return e;
}

TEST(CleaningPreviewTest, CsvOpensInASpreadsheetWithEveryFieldWhole) {
    PreviewEntry sold =
        entry(3, PreviewGroup::SELL,
              {affix(affix_entry(STRENGTH_1)), affix(affix_entry(LOWER_VIGOR), false)});
    sold.reason = "insufficient_matches";
    // Not a text of the game, whose commas and quotes are full-width: the
    // characters a CSV field must be quoted for.
    PreviewEntry odd = entry(4, PreviewGroup::KEEP, {affix("含,逗号\"和引号")});
    const std::string csv = preview_csv({sold, odd});
    EXPECT_EQ(csv.rfind("\xEF\xBB\xBF位置,模式,状态,分组,操作,原因,词条\r\n", 0), 0u) << csv;
    EXPECT_NE(csv.find("3,深夜,自由售出,将售出,,符合预设的词条不足," + affix_entry(STRENGTH_1) +
                       "；[负面] " + affix_entry(LOWER_VIGOR) + "\r\n"),
              std::string::npos)
        << csv;
    EXPECT_NE(csv.find(",\"含,逗号\"\"和引号\"\r\n"), std::string::npos) << csv;
}

// A relic is kept when its place and affixes are the unticked one's; when
// only one of them is, the list changed and it is kept all the same.
TEST(CleaningPreviewTest, KeptRelicsMatchByPlaceAndAffixes) {
    const AffixRecord endurance = affix(affix_entry(ENDURANCE_2));
    const AffixRecord physical = affix(affix_entry(PHYSICAL_ATTACK_2));
    const AffixRecord dexterity = affix(affix_entry(DEXTERITY_1));
    PreviewEntry unticked = entry(5, PreviewGroup::SELL, {endurance, physical});
    unticked.ticked = false;
    const std::vector<KeptRelic> kept =
        kept_relics({entry(2, PreviewGroup::SELL, {dexterity}), unticked});
    ASSERT_EQ(kept.size(), 1u);
    const std::vector<AffixRecord> same = {physical, endurance};
    EXPECT_EQ(match_kept(kept, 5, same), KeptMatch::EXACT) << "order of affixes does not matter";
    EXPECT_EQ(match_kept(kept, 6, same), KeptMatch::PARTIAL);
    EXPECT_EQ(match_kept(kept, 5, {dexterity}), KeptMatch::PARTIAL);
    EXPECT_EQ(match_kept(kept, 2, {dexterity}), KeptMatch::NONE);

    // The same list through its JSON, as tessera-run takes it back.
    const auto read = kept_relics_from_json(preview_to_json({unticked}));
    ASSERT_TRUE(read) << read.error();
    ASSERT_EQ(read->size(), 1u);
    EXPECT_EQ((*read)[0].place, 5);
    EXPECT_EQ((*read)[0].affixes, kept[0].affixes);
}

TEST(CleaningPreviewTest, AListThatIsNotOneIsRefusedWithItsReason) {
    const Json too_many_affixes = {
        {"relics",
         {{{"place", 1}, {"ticked", false}, {"affixes", Json::array({1, 2, 3, 4, 5, 6, 7})}}}}};
    auto ticked = [](const Json& value) {
        return Json{{"relics", {{{"place", 1}, {"ticked", value}, {"affixes", Json::array()}}}}};
    };
    for (const Json& list : {Json::array(), Json{{"relics", 1}},
                             Json{{"relics", {{{"place", "1"}, {"affixes", Json::array()}}}}},
                             too_many_affixes, ticked(0), ticked(nullptr), ticked("false")}) {
        const auto read = kept_relics_from_json(list);
        EXPECT_FALSE(read) << list.dump();
        EXPECT_FALSE(read.error().empty());
    }
}

}  // namespace
}  // namespace tessera
