#include "core/preset_manager/affix_groups.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/preset_manager/preset_vocabulary.h"
#include "core/utils/path_text.h"
#include "support/game_text.h"
#include "support/temp_roots.h"

using tessera::affix_group_of;
using tessera::AffixGroup;
using tessera::test::affix_entry;
using Entries = std::vector<std::string>;

namespace {

const std::set<std::string> FAMILIES = {
    tessera::AFFIX_GROUP_ATTRIBUTES,  tessera::AFFIX_GROUP_ATTACK,
    tessera::AFFIX_GROUP_NEGATION,    tessera::AFFIX_GROUP_RESISTANCE,
    tessera::AFFIX_GROUP_RECOVERY,    tessera::AFFIX_GROUP_ART_GAUGE,
    tessera::AFFIX_GROUP_SPELLS,      tessera::AFFIX_GROUP_STARTING,
    tessera::AFFIX_GROUP_WEAPON_CLASS};

// The character prefix an entry starts with, found here by plain search rather than
// by the rule under test.
std::string character_of(const std::string& entry) {
    const std::string open = "【", close = "】";
    const size_t end = entry.find(close);
    return entry.rfind(open, 0) == 0 && end != std::string::npos
               ? entry.substr(0, end + close.size())
               : std::string();
}

TEST(AffixGroupsTest, EveryShippedEntryLandsInExactlyOneGroup) {
    for (const char* file : {"normal.txt", "deepnight_pos.txt", "deepnight_neg.txt"}) {
        SCOPED_TRACE(file);
        const Entries entries =
            tessera::read_vocabulary_file(
                tessera::utf8_from_path(tessera::test::source_root() / "data" / file))
                .entries;
        ASSERT_FALSE(entries.empty());
        const std::vector<AffixGroup> groups = tessera::group_affixes(entries);

        Entries grouped;
        std::set<std::string> names;
        bool characters_begun = false;
        for (const AffixGroup& group : groups) {
            EXPECT_TRUE(names.insert(group.name).second) << "two groups " << group.name;
            EXPECT_FALSE(group.entries.empty()) << group.name;
            const bool family = FAMILIES.count(group.name) > 0;
            const bool character = !family && group.name != tessera::AFFIX_GROUP_OTHER;
            EXPECT_FALSE(family && characters_begun) << group.name << " after a character";
            characters_begun = characters_begun || character;
            for (const std::string& entry : group.entries) {
                grouped.push_back(entry);
                EXPECT_EQ(affix_group_of(entry), group.name) << entry;
                if (character) {
                    EXPECT_EQ(character_of(entry), group.name) << entry;
                }
            }
        }
        EXPECT_EQ(groups.back().name, tessera::AFFIX_GROUP_OTHER);
        EXPECT_TRUE(
            std::is_permutation(grouped.begin(), grouped.end(), entries.begin(), entries.end()))
            << "an entry lost or listed twice";

        for (const std::string& entry : entries) {
            const std::string character = character_of(entry);
            if (!character.empty()) {
                EXPECT_EQ(names.count(character), 1u) << "no group for " << character;
                EXPECT_EQ(affix_group_of(entry), character) << entry;
            }
        }
    }
}

// One effect of each family, and those that a broader rule would also take.
TEST(AffixGroupsTest, EffectsLandInTheirFamily) {
    struct Case {
        std::int64_t id;
        const char* group;
    };
    const Case cases[] = {
        {7000000, tessera::AFFIX_GROUP_ATTRIBUTES},    // Vigor +1
        {7001000, tessera::AFFIX_GROUP_ATTRIBUTES},    // Poise +1: a short word with a tier
        {6830000, tessera::AFFIX_GROUP_ATTRIBUTES},    // curse: two attributes down
        {7000800, tessera::AFFIX_GROUP_OTHER},         // skill cooldown +1: a tiered phrase
        {7000090, tessera::AFFIX_GROUP_OTHER},         // max HP up
        {7001400, tessera::AFFIX_GROUP_ATTACK},        // physical attack up
        {7035900, tessera::AFFIX_GROUP_ATTACK},        // attack up on switching weapons
        {7006200, tessera::AFFIX_GROUP_NEGATION},      // physical damage negation up
        {6810100, tessera::AFFIX_GROUP_NEGATION},      // curse: damage negation down, no attribute
        {7003000, tessera::AFFIX_GROUP_RESISTANCE},    // poison resistance up
        {7340000, tessera::AFFIX_GROUP_RECOVERY},      // HP on dagger attacks
        {7100100, tessera::AFFIX_GROUP_RECOVERY},      // stamina on hit
        {7000900, tessera::AFFIX_GROUP_ART_GAUGE},     // art gauge +1
        {6611201, tessera::AFFIX_GROUP_SPELLS},        // sorceries +1
        {7044600, tessera::AFFIX_GROUP_SPELLS},        // dragon cult incantations
        {7120000, tessera::AFFIX_GROUP_STARTING},      // starting weapon with magic attack
        {7121100, tessera::AFFIX_GROUP_STARTING},      // starting with fire pots
        {7080000, tessera::AFFIX_GROUP_WEAPON_CLASS},  // three daggers: attack up
        {7082700, tessera::AFFIX_GROUP_WEAPON_CLASS},  // three small shields: max HP up
        {6630000, tessera::AFFIX_GROUP_WEAPON_CLASS},  // daggers easier to find
    };
    for (const Case& c : cases) {
        EXPECT_EQ(affix_group_of(affix_entry(c.id)), c.group) << affix_entry(c.id);
    }
    // A character's effect stays with the character whatever else it names.
    EXPECT_EQ(affix_group_of(affix_entry(7034400)), character_of(affix_entry(7034400)));
    EXPECT_EQ(affix_group_of(affix_entry(7020000)), character_of(affix_entry(7010500)))
        << "a 【】 later in the text is no character";
}

TEST(AffixGroupsTest, FamiliesFirstThenCharactersAsNamedThenOther) {
    // The second character is named before the first here, against the shipped order.
    const Entries entries = tessera::test::affix_entries(
        {7000800, 7034100, 7001400, 7010500, 7000000, 7032400, 7000001});
    const std::vector<AffixGroup> groups = tessera::group_affixes(entries);
    std::vector<std::pair<std::string, Entries>> seen;
    for (const AffixGroup& group : groups) {
        seen.emplace_back(group.name, group.entries);
    }
    const std::vector<std::pair<std::string, Entries>> expected = {
        {tessera::AFFIX_GROUP_ATTRIBUTES, tessera::test::affix_entries({7000000, 7000001})},
        {tessera::AFFIX_GROUP_ATTACK, {affix_entry(7001400)}},
        {character_of(affix_entry(7034100)), {affix_entry(7034100)}},
        {character_of(affix_entry(7010500)), tessera::test::affix_entries({7010500, 7032400})},
        {tessera::AFFIX_GROUP_OTHER, {affix_entry(7000800)}},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(tessera::group_affixes({}).empty());
}

}  // namespace
