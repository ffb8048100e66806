// UTF-8 handling, the fuzzy similarity and the affix text rules.
#include <gtest/gtest.h>

#include <random>

#include "core/ocr_engine/fuzzy_match.h"
#include "core/ocr_engine/low_confidence.h"
#include "core/ocr_engine/text_postprocess.h"
#include "core/ocr_engine/utf8_text.h"
#include "core/ocr_engine/vocabulary.h"
#include "support/game_text.h"
#include "support/temp_roots.h"

namespace tessera {
namespace {

TEST(Utf8Text, DecodesAndReplacesInvalidBytes) {
    bool invalid = true;
    EXPECT_EQ(utf8_to_u32("甲+3", &invalid), U"甲+3");
    EXPECT_FALSE(invalid);
    // A lone continuation byte, a truncated sequence, an overlong "/" and a surrogate.
    for (const char* bad : {"a\x80z", "a\xE5\x8Az", "a\xC0\xAFz", "a\xED\xA0\x80z"}) {
        const std::u32string got = utf8_to_u32(bad, &invalid);
        EXPECT_TRUE(invalid) << bad;
        EXPECT_EQ(got.front(), U'a');
        EXPECT_EQ(got.back(), U'z');
        EXPECT_NE(got.find(U'\uFFFD'), std::u32string::npos);
    }
    EXPECT_EQ(u32_to_utf8(U"【甲乙】𠀀"), "【甲乙】𠀀");
}

TEST(Utf8Text, StripsUnicodeSpaceAndKnowsDigits) {
    EXPECT_EQ(strip_utf8("\u3000\t 甲乙 丙\r\n\u00a0"), "甲乙 丙");
    EXPECT_EQ(strip_utf8(" \u3000 "), "");
    EXPECT_TRUE(is_unicode_decimal_digit(U'7'));
    EXPECT_TRUE(is_unicode_decimal_digit(U'９'));
    EXPECT_TRUE(is_unicode_decimal_digit(U'\u0663'));  // Arabic-Indic three
    EXPECT_FALSE(is_unicode_decimal_digit(U'Ⅰ'));
    EXPECT_FALSE(is_unicode_decimal_digit(U'三'));
    EXPECT_FALSE(is_unicode_decimal_digit(U'\u066A'));  // just past the Arabic-Indic block
}

size_t naive_lcs(const std::u32string& a, const std::u32string& b) {
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1, 0));
    for (size_t i = 1; i <= a.size(); ++i)
        for (size_t j = 1; j <= b.size(); ++j)
            d[i][j] =
                a[i - 1] == b[j - 1] ? d[i - 1][j - 1] + 1 : std::max(d[i - 1][j], d[i][j - 1]);
    return d[a.size()][b.size()];
}

TEST(FuzzyMatch, BitParallelLcsAgreesWithDynamicProgramming) {
    // Lengths around and past one 64-bit word exercise the carry between words.
    std::mt19937 rng(7);
    const std::u32string alphabet = U"甲乙丙丁戊+123【】abc";
    for (int round = 0; round < 300; ++round) {
        std::u32string a, b;
        const size_t la = rng() % 150, lb = rng() % 150;
        for (size_t i = 0; i < la; ++i)
            a.push_back(alphabet[rng() % alphabet.size()]);
        for (size_t i = 0; i < lb; ++i)
            b.push_back(alphabet[rng() % alphabet.size()]);
        ASSERT_EQ(lcs_length(a, b), naive_lcs(a, b)) << round;
        ASSERT_EQ(LcsPattern(a).lcs_with(b), naive_lcs(a, b)) << round;
    }
}

TEST(FuzzyMatch, TokenSetRatioByHand) {
    struct Case {
        const char* a;
        const char* b;
        double expected;
    } cases[] = {
        {"甲乙丙丁", "甲乙丙丁", 100.0},
        {"甲乙丙丁", "甲乙丙戊", 75.0},  // LCS 3 of 4 + 4
        {"甲乙丙丁戊", "丙丁戊", 75.0},  // 2*3 / 8
        {"abc", "xyz", 0.0},
        {"", "abc", 0.0},
        {"", "", 0.0},
        {"  ", "a", 0.0},
        {"abc def", "def abc", 100.0},                   // same token set
        {"abc", "abc def", 100.0},                       // one set inside the other
        {"abc xy", "abc xz", 100.0 - 100.0 * 2 / 12.0},  // diffs "xy"/"xz": dist 2 over 6 + 6
        {"ab x", "ab yy", 100.0 - 100.0 * 2 / 6.0},  // sect "ab" against "ab x": dist 2 over 2 + 4
    };
    for (const auto& c : cases)
        EXPECT_NEAR(token_set_ratio(std::string(c.a), std::string(c.b)), c.expected, 1e-9)
            << c.a << " | " << c.b;
}

TEST(EntryCorrector, ThresholdTieAndEmptyVocabulary) {
    // "abcdefg" vs "abcdefghij" (LCS 7): 14/17; "abcdeXYZWV" vs "abcdefghij": 2*5/20 = 0.5.
    const EntryCorrector exact({"abcdefghij", "abc"}, 0.7);
    // LCS 7 of 10 + 10 is exactly 0.7: corrected.
    auto m = exact.correct_entry("abcdefgXYZ");
    EXPECT_TRUE(m.corrected);
    EXPECT_EQ(m.text, "abcdefghij");
    EXPECT_DOUBLE_EQ(m.similarity, 0.7);
    // Just below: the recognised text stays.
    const EntryCorrector strict({"abcdefghij"}, 0.7001);
    m = strict.correct_entry("abcdefgXYZ");
    EXPECT_FALSE(m.corrected);
    EXPECT_EQ(m.text, "abcdefgXYZ");
    EXPECT_DOUBLE_EQ(m.similarity, 0.7);

    // Equal similarity: the earlier of two copies of one text wins; two
    // different texts equally near name neither.
    const EntryCorrector copies({"abcdefghij", "abcdefghij"}, 0.7);
    m = copies.correct_entry("abcdefghiX");
    EXPECT_TRUE(m.corrected);
    EXPECT_EQ(m.entry_index, 0u);
    const EntryCorrector tie({"abcdefghij", "abcdefghik"}, 0.7);
    m = tie.correct_entry("abcdefghiX");
    EXPECT_FALSE(m.corrected);
    EXPECT_EQ(m.doubt, CorrectionDoubt::AMBIGUOUS);
    EXPECT_EQ(m.text, "abcdefghiX");

    const EntryCorrector none({}, 0.7);
    m = none.correct_entry("abc");
    EXPECT_FALSE(m.corrected);
    EXPECT_EQ(m.text, "abc");
    EXPECT_EQ(m.similarity, 0.0);

    // White space in an entry takes the token path and still scores.
    const EntryCorrector spaced({"甲乙 丙丁"}, 0.7);
    EXPECT_DOUBLE_EQ(spaced.correct_entry("丙丁 甲乙").similarity, 1.0);
}

EntryCorrector shipped_corrector(RelicMode mode) {
    const VocabularyLoader loader((test::source_root() / "data").string(), mode);
    EXPECT_TRUE(loader.ok()) << loader.error();
    return EntryCorrector(loader.entries(), CORRECTION_CONFIG.similarity_threshold);
}

// An exact read names its entry at 1.0, even beside entries one character
// away (weapon classes such as 刺剑 and 重刺剑) or one tier away.
TEST(EntryCorrector, EveryShippedEntryReadExactlyCorrectsToItself) {
    for (const RelicMode mode : {RelicMode::NORMAL, RelicMode::DEEPNIGHT}) {
        const EntryCorrector corrector = shipped_corrector(mode);
        ASSERT_FALSE(corrector.entries().empty());
        for (const std::string& entry : corrector.entries()) {
            const CorrectionMatch m = corrector.correct_entry(entry);
            EXPECT_TRUE(m.corrected && m.text == entry && m.similarity == 1.0)
                << relic_mode_key(mode) << ": " << entry << " -> " << m.text << " " << m.similarity;
        }
    }
}

TEST(EntryCorrector, ATierIsNeverCorrectedIntoAnother) {
    using test::affix_entry;
    const EntryCorrector normal = shipped_corrector(RelicMode::NORMAL);
    const std::string plus3 = affix_entry(6001400);  // a deep-night tier the normal list lacks
    const std::string plus2 = affix_entry(7001402);
    const std::string untiered = affix_entry(7001400);
    ASSERT_EQ(plus3.substr(0, untiered.size()), untiered);
    struct Case {
        std::string read;
        bool corrected;
        std::string text;
        CorrectionDoubt doubt;
    } cases[] = {
        {plus3, false, plus3, CorrectionDoubt::TIER},
        {untiered + "+", false, untiered + "+", CorrectionDoubt::TIER},    // digit blotted
        {untiered + "3", false, untiered + "3", CorrectionDoubt::TIER},    // plus lost
        {untiered + "+?", false, untiered + "+?", CorrectionDoubt::TIER},  // digit misread
        {plus2, true, plus2, CorrectionDoubt::NONE},
        // A misread character elsewhere still finds the entry of its own tier.
        {"X" + plus2.substr(3), true, plus2, CorrectionDoubt::NONE},
        {untiered, true, untiered, CorrectionDoubt::NONE},
    };
    for (const Case& c : cases) {
        const CorrectionMatch m = normal.correct_entry(c.read);
        EXPECT_EQ(m.corrected, c.corrected) << c.read;
        EXPECT_EQ(m.text, c.text) << c.read;
        EXPECT_EQ(m.doubt, c.doubt) << c.read;
    }
    // Where the tier exists, it is read.
    EXPECT_EQ(shipped_corrector(RelicMode::DEEPNIGHT).correct_entry(plus3).text, plus3);
}

// One unreadable character that tells two effects apart leaves the read
// unknown, rather than a guess between fire and lightning.
TEST(EntryCorrector, TwoEffectsEquallyNearNameNeither) {
    using test::affix_entry;
    const EntryCorrector normal = shipped_corrector(RelicMode::NORMAL);
    const std::u32string fire = utf8_to_u32(affix_entry(7001601));
    const std::u32string lightning = utf8_to_u32(affix_entry(7001701));
    ASSERT_EQ(fire.size(), lightning.size());
    size_t differ = 0;
    while (fire[differ] == lightning[differ])
        ++differ;
    std::u32string blurred = fire;
    blurred[differ] = U'X';
    const CorrectionMatch m = normal.correct_entry(u32_to_utf8(blurred));
    EXPECT_FALSE(m.corrected);
    EXPECT_EQ(m.doubt, CorrectionDoubt::AMBIGUOUS);

    // Weapon classes one character apart: "重刺剑" with its 重 misread is as near
    // to "刺剑" as to itself, but a flail ("连枷") whose 枷 was dropped is only
    // missing a character of its own entry and no other entry holds the read.
    std::u32string misread = utf8_to_u32(affix_entry(7080900));
    misread[misread.find(U'重')] = U'X';
    EXPECT_EQ(normal.correct_entry(u32_to_utf8(misread)).doubt, CorrectionDoubt::AMBIGUOUS);
    std::u32string flail = utf8_to_u32(affix_entry(7081400));
    flail.erase(flail.find(U'枷'), 1);
    const CorrectionMatch dropped = normal.correct_entry(u32_to_utf8(flail));
    EXPECT_TRUE(dropped.corrected);
    EXPECT_EQ(dropped.text, affix_entry(7081400));
}

// Deep-night signs follow the game's lists: a blessing that starts like a
// curse stays positive, a curse that starts like nothing else is negative.
TEST(AffixSign, ShippedListsDecideAndPrefixesServeTheRest) {
    using test::affix_entry;
    const VocabularyLoader loader((test::source_root() / "data").string(), RelicMode::DEEPNIGHT);
    ASSERT_TRUE(loader.ok());
    for (const auto& entry : loader.signs().negative)
        EXPECT_FALSE(is_positive_affix(entry, RelicMode::DEEPNIGHT, &loader.signs())) << entry;
    for (const auto& entry : loader.signs().positive)
        EXPECT_TRUE(is_positive_affix(entry, RelicMode::DEEPNIGHT, &loader.signs())) << entry;
    EXPECT_EQ(loader.signs().negative.size(), 29u);
    EXPECT_TRUE(is_positive_affix(affix_entry(6610700), RelicMode::DEEPNIGHT, &loader.signs()));
    EXPECT_FALSE(is_positive_affix(affix_entry(6850700), RelicMode::DEEPNIGHT, &loader.signs()));
    // A player's own entry, in no list: the prefix test.
    EXPECT_FALSE(is_positive_affix("降低甲乙", RelicMode::DEEPNIGHT, &loader.signs()));
    EXPECT_TRUE(is_positive_affix(affix_entry(6850700), RelicMode::NORMAL, &loader.signs()));
}

TEST(Postprocess, NormalisesCharacters) {
    using test::affix_entry;
    using test::shown_text;
    const std::string strength = affix_entry(7000300);  // "…+1"
    const std::string base = strength.substr(0, strength.size() - 2);
    const std::string hp = affix_entry(7000090);
    const std::string hp_head = hp.substr(0, 6), hp_tail = hp.substr(6);
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {"[追踪者]", "【追踪者】"},
        {"(追踪者)", "【追踪者】"},
        {"{追踪者}", "【追踪者】"},
        {shown_text(7000302), affix_entry(7000302)},  // full-width plus and digit
        {shown_text(7020000), affix_entry(7020000)},  // ASCII brackets become 【】
        {base + "十Ⅰ", strength},
        {base + "+ⅰ", strength},
        {"\"" + hp_head + " " + hp_tail + "\u3000\"", hp},
        {"a,b:c;d", "a，b：c；d"},
        {affix_entry(7000302) + "1" + hp, affix_entry(7000302) + "|" + hp},
        {"+1提升", "+1提升"},
        {"+3\n1\n提升", "+3|提升"},
        {"+3 \t1\t 提升", "+3|提升"},
        {"+111提升", "+11|提升"},  // the last "1" before the ideograph is the separator
        {"+31提升+21攻击", "+3|提升+2|攻击"},
        {"+\u0663\u06631提升", "+\u0663\u0663|提升"},  // any decimal digit counts
    };
    for (const auto& c : cases)
        EXPECT_EQ(postprocess_text(c.in), c.out) << c.in;
}

TEST(Postprocess, DropsNoteLinesAndSplits) {
    const std::string strength = test::affix_entry(7000302);
    const std::string hp = test::affix_entry(7000090);
    EXPECT_EQ(
        postprocess_text(strength + "\n※仅限单人\n" + hp + "\n可装备的武器类别\n仅限能使用的角色"),
        strength + "\n" + hp);
    EXPECT_EQ(split_entries("+3\n1\n提升"), (std::vector<std::string>{"+3", "提升"}));
    EXPECT_EQ(split_entries(" " + strength + " \n\n\t\n" + hp + "|"),
              (std::vector<std::string>{strength, hp}));
    EXPECT_TRUE(split_entries("").empty());
    EXPECT_TRUE(split_entries("※注意").empty());
}

TEST(Postprocess, EntriesKeepTheirLine) {
    // Blank lines keep their place; an entry after a run-together marker
    // stands on the line of its own text, even when the marker is on another.
    const std::string strength = test::affix_entry(7000302);
    const std::string vigor = test::affix_entry(7000002);
    const std::string hp = test::affix_entry(7000090);
    const auto entries =
        split_line_entries({strength, "", vigor + "1" + hp, "※注意", "+2", "1", "提升"});
    std::vector<std::pair<std::string, size_t>> got;
    for (const auto& e : entries)
        got.emplace_back(e.text, e.line);
    EXPECT_EQ(got, (std::vector<std::pair<std::string, size_t>>{
                       {strength, 0}, {vigor, 2}, {hp, 2}, {"+2", 4}, {"提升", 6}}));
    EXPECT_TRUE(split_line_entries({"", ""}).empty());
}

TEST(AffixText, EveryShippedEntryIsAffixTextAndScreenTextIsNot) {
    for (const RelicMode mode : {RelicMode::NORMAL, RelicMode::DEEPNIGHT}) {
        const VocabularyLoader loader((test::source_root() / "data").string(), mode);
        ASSERT_TRUE(loader.ok()) << loader.error();
        const EntryCorrector vocabulary(loader.entries(), 0.7);
        for (const auto& entry : vocabulary.entries())
            EXPECT_TRUE(is_affix_text(entry, &vocabulary)) << entry;
    }
    // The longest entry, 26 characters, and the shortest, 4.
    const EntryCorrector vocabulary({test::affix_entry(7032900), test::affix_entry(7000302)});
    EXPECT_EQ(vocabulary.shortest_entry(), 4u);
    EXPECT_EQ(vocabulary.longest_entry(), 26u);
    const std::string ten = "一二三四五六七八九十";
    const std::string fifty = ten + ten + ten + ten + ten + "一二";  // twice the longest entry
    struct Case {
        std::string text;
        bool affix;
    } cases[] = {
        {"未知的神秘效果", true},
        {"【新角色】发动技艺时提升甲乙", true},  // a character's name in brackets
        {"提升", true},
        {"【F2】10个【F】确认【Q】取消", false},  // the purchase dialog's key hints
        {"【F】确认", false},
        {"【】确认购买", false},
        {"+3", false},
        {"F2", false},
        {"力", false},
        {std::string(2 * 26 + 1, 'x') + "力", false},
        {fifty, true},
        {fifty + "一", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_affix_text(c.text, &vocabulary), c.affix) << c.text;
    // Without a vocabulary only the length bound from above is gone.
    EXPECT_TRUE(is_affix_text(fifty + "一", nullptr));
    EXPECT_FALSE(is_affix_text("【F2】10个【F】确认【Q】取消", nullptr));
}

// Two effects the game breaks over two lines, and two of one line.
class CorrectEntries : public ::testing::Test {
  protected:
    static std::pair<std::string, std::string> halves(std::int64_t id) {
        const std::string shown = test::shown_text(id);
        const size_t cut = shown.find('\n');
        return {postprocess_text(shown.substr(0, cut)), postprocess_text(shown.substr(cut + 1))};
    }
    const std::string whole = test::affix_entry(7032900);
    const std::string executor = test::affix_entry(7034500);
    const std::string hp = test::affix_entry(7000090);
    const std::string strength = test::affix_entry(7000302);
    EntryCorrector corrector{{whole, executor, hp, strength}, 0.7};
};

TEST_F(CorrectEntries, MergesBrokenLine) {
    const auto [first, second] = halves(7032900);
    const auto infos = correct_entries_with_info({first, second, strength}, corrector);
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0].text, whole);
    EXPECT_TRUE(infos[0].is_corrected);
    EXPECT_EQ(infos[1].text, strength);
}

// The first line alone corrects to another effect of the same character that
// it merely begins (0.74); together the two lines name their own at 1.0.
TEST_F(CorrectEntries, MergesAFirstLineThatAloneNamesAnotherEffect) {
    const EntryCorrector both{{test::affix_entry(7034100), whole, strength}, 0.7};
    const auto [first, second] = halves(7032900);
    ASSERT_TRUE(both.correct_entry(first).corrected);
    const auto infos = correct_entries_with_info({first, second}, both);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].text, whole);
    EXPECT_DOUBLE_EQ(infos[0].similarity, 1.0);
    // An affix and a curse under it that no effect joins stay two.
    const auto apart = correct_entries_with_info({test::affix_entry(7034100), strength}, both);
    EXPECT_EQ(apart.size(), 2u);
}

TEST_F(CorrectEntries, StripsContinuationNoise) {
    // Only with the noise gone does the merge match the entry exactly.
    const auto [first, second] = halves(7034500);
    for (const std::string noise : {"了", "\u3000", "万可\""}) {
        const auto infos = correct_entries_with_info({first, noise + second}, corrector);
        ASSERT_EQ(infos.size(), 1u) << noise;
        EXPECT_EQ(infos[0].text, executor);
        EXPECT_DOUBLE_EQ(infos[0].similarity, 1.0) << noise;
    }
}

TEST_F(CorrectEntries, NoiseOnlyLineAndCorrectedLinesStandAlone) {
    const std::string first = halves(7034500).first;
    // The continuation is all noise: no merge, it becomes an entry of its own.
    auto infos = correct_entries_with_info({first, "了万"}, corrector);
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[1].text, "了万");
    EXPECT_FALSE(infos[1].is_corrected);
    // A corrected entry is never merged with its successor.
    infos = correct_entries_with_info({strength, hp}, corrector);
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0].text, strength);
    EXPECT_EQ(infos[1].text, hp);
    EXPECT_TRUE(correct_entries_with_info({}, corrector).empty());
}

TEST_F(CorrectEntries, NoiseLineSwallowedByFollowingAffix) {
    // "xx" matches nothing; "xx" and the affix score higher, so both are consumed.
    auto infos = correct_entries_with_info({"xx", hp}, corrector);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].text, hp);  // 2*6/14 = 0.86
    EXPECT_TRUE(infos[0].is_corrected);
    // A longer noise line: the merge still wins but stays below the threshold,
    // so the affix after it stands alone rather than being lost in the merge.
    infos = correct_entries_with_info({"xxxxxxxx", hp}, corrector);
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_FALSE(infos[0].is_corrected);
    EXPECT_EQ(infos[0].text, "xxxxxxxx");
    EXPECT_TRUE(infos[1].is_corrected);
    EXPECT_EQ(infos[1].text, hp);
    // Two halves that correct to nothing either way are still one entry.
    infos = correct_entries_with_info({"【执行者】在技艺", "发动"}, corrector);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_FALSE(infos[0].is_corrected);
    EXPECT_EQ(infos[0].text, "【执行者】在技艺发动");
}

TEST(VocabularyText, LineFormat) {
    const std::string text =
        "\xEF\xBB\xBF甲乙\r\n"
        "\r\n"
        "  旧文本 → 丙丁 → 其他\r\n"
        "→   \n"
        "\u3000戊己\u3000\n"
        "甲乙\n"
        "bad\xFF"
        "byte\n"
        "末行";
    int invalid = 0;
    EXPECT_EQ(parse_vocabulary_text(text, &invalid),
              (std::vector<std::string>{"甲乙", "丙丁 → 其他", "戊己", "甲乙", "末行"}));
    EXPECT_EQ(invalid, 1) << "the line with an invalid byte is left out, the rest kept";
}

}  // namespace
}  // namespace tessera
