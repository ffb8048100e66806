// UTF-8 handling, the fuzzy similarity and the affix text rules.
#include <gtest/gtest.h>

#include <random>

#include "core/ocr_engine/fuzzy_match.h"
#include "core/ocr_engine/low_confidence.h"
#include "core/ocr_engine/text_postprocess.h"
#include "core/ocr_engine/utf8_text.h"
#include "core/ocr_engine/vocabulary.h"
#include "support/temp_roots.h"

namespace tessera {
namespace {

TEST(Utf8Text, DecodesAndReplacesInvalidBytes) {
    bool invalid = true;
    EXPECT_EQ(utf8_to_u32("力+3", &invalid), U"力+3");
    EXPECT_FALSE(invalid);
    // A lone continuation byte, a truncated sequence, an overlong "/" and a surrogate.
    for (const char* bad : {"a\x80z", "a\xE5\x8Az", "a\xC0\xAFz", "a\xED\xA0\x80z"}) {
        const std::u32string got = utf8_to_u32(bad, &invalid);
        EXPECT_TRUE(invalid) << bad;
        EXPECT_EQ(got.front(), U'a');
        EXPECT_EQ(got.back(), U'z');
        EXPECT_NE(got.find(U'\uFFFD'), std::u32string::npos);
    }
    EXPECT_EQ(u32_to_utf8(U"【追踪者】𠀀"), "【追踪者】𠀀");
}

TEST(Utf8Text, StripsUnicodeSpaceAndKnowsDigits) {
    EXPECT_EQ(strip_utf8("\u3000\t 力量+3\r\n\u00a0"), "力量+3");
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
    const std::u32string alphabet = U"提升攻击力+123【】abc";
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
        {"力量+3", "力量+3", 100.0},
        {"力量+3", "力量+2", 75.0},      // LCS 3 of 4 + 4
        {"提升攻击力", "攻击力", 75.0},  // 2*3 / 8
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

    // Equal similarity: the earlier entry wins.
    const EntryCorrector tie({"力量+2", "力量+4"}, 0.7);
    EXPECT_EQ(tie.correct_entry("力量+3").text, "力量+2");

    const EntryCorrector none({}, 0.7);
    m = none.correct_entry("力量+3");
    EXPECT_FALSE(m.corrected);
    EXPECT_EQ(m.text, "力量+3");
    EXPECT_EQ(m.similarity, 0.0);

    // White space in an entry takes the token path and still scores.
    const EntryCorrector spaced({"提升 攻击力"}, 0.7);
    EXPECT_DOUBLE_EQ(spaced.correct_entry("攻击力 提升").similarity, 1.0);
}

TEST(Postprocess, NormalisesCharacters) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"[追踪者]", "【追踪者】"},
        {"(追踪者)", "【追踪者】"},
        {"{追踪者}", "【追踪者】"},
        {"力量＋３", "力量+3"},
        {"力量十Ⅰ", "力量+1"},
        {"力量+ⅰ", "力量+1"},
        {"\"提升 攻击力\u3000\"", "提升攻击力"},
        {"a,b:c;d", "a，b：c；d"},
        {"力量+31提升", "力量+3|提升"},
        {"+1提升", "+1提升"},
        {"+3\n1\n提升", "+3|提升"},
        {"+3 \t1\t 提升", "+3|提升"},
        {"+111提升", "+11|提升"},  // the last "1" before the ideograph is the separator
        {"+31a", "+31a"},          // no ideograph after the "1"
        {"+31提升+21攻击", "+3|提升+2|攻击"},
        {"+\u0663\u06631提升", "+\u0663\u0663|提升"},  // any decimal digit counts
    };
    for (const auto& c : cases)
        EXPECT_EQ(postprocess_text(c.in), c.out) << c.in;
}

TEST(Postprocess, DropsNoteLinesAndSplits) {
    EXPECT_EQ(postprocess_text("力量+3\n※仅限单人\n提升攻击力\n可装备的武器类别\n仅限能使用的角色"),
              "力量+3\n提升攻击力");
    EXPECT_EQ(split_entries("+3\n1\n提升"), (std::vector<std::string>{"+3", "提升"}));
    EXPECT_EQ(split_entries(" 力量+3 \n\n\t\n提升攻击力|"),
              (std::vector<std::string>{"力量+3", "提升攻击力"}));
    EXPECT_TRUE(split_entries("").empty());
    EXPECT_TRUE(split_entries("※注意").empty());
}

TEST(Postprocess, EntriesKeepTheirLine) {
    // Blank lines keep their place; an entry after a run-together marker
    // stands on the line of its own text, even when the marker is on another.
    const auto entries =
        split_line_entries({"力量+3", "", "生命力+31提升攻击力", "※注意", "+2", "1", "提升"});
    std::vector<std::pair<std::string, size_t>> got;
    for (const auto& e : entries)
        got.emplace_back(e.text, e.line);
    EXPECT_EQ(got, (std::vector<std::pair<std::string, size_t>>{
                       {"力量+3", 0}, {"生命力+3", 2}, {"提升攻击力", 2}, {"+2", 4}, {"提升", 6}}));
    EXPECT_TRUE(split_line_entries({"", ""}).empty());
}

TEST(AffixText, EveryShippedEntryIsAffixTextAndScreenTextIsNot) {
    for (const std::string mode : {"normal", "deepnight"}) {
        const VocabularyLoader loader((test::source_root() / "data").string(), mode);
        ASSERT_TRUE(loader.ok()) << loader.error();
        const EntryCorrector vocabulary(loader.entries(), 0.7);
        for (const auto& entry : vocabulary.entries())
            EXPECT_TRUE(is_affix_text(entry, &vocabulary)) << entry;
    }
    const EntryCorrector vocabulary(
        {"【隐士】发动绝招时自己陷入异常状态出血，提升攻击力", "力量+3"});
    EXPECT_EQ(vocabulary.shortest_entry(), 4u);
    EXPECT_EQ(vocabulary.longest_entry(), 25u);
    const std::string ten = "一二三四五六七八九十";
    const std::string fifty = ten + ten + ten + ten + ten;  // twice the longest entry
    struct Case {
        std::string text;
        bool affix;
    } cases[] = {
        {"未知的神秘效果", true},
        {"【新角色】发动技艺时提升攻击力", true},  // a character's name in brackets
        {"提升", true},
        {"【F2】10个【F】确认【Q】取消", false},  // the purchase dialog's key hints
        {"【F】确认", false},
        {"【】确认购买", false},
        {"+3", false},
        {"F2", false},
        {"力", false},
        {std::string(2 * 25 + 1, 'x') + "力", false},
        {fifty, true},
        {fifty + "一", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_affix_text(c.text, &vocabulary), c.affix) << c.text;
    // Without a vocabulary only the length bound from above is gone.
    EXPECT_TRUE(is_affix_text(fifty + "一", nullptr));
    EXPECT_FALSE(is_affix_text("【F2】10个【F】确认【Q】取消", nullptr));
}

class CorrectEntries : public ::testing::Test {
  protected:
    const std::string whole = "【隐士】发动绝招时自己陷入异常状态出血，提升攻击力";
    const std::string executor = "【执行者】在技艺发动期间，弹反成功时恢复血量";
    EntryCorrector corrector{{whole, executor, "提升攻击力", "力量+3"}, 0.7};
};

TEST_F(CorrectEntries, MergesBrokenLine) {
    const auto infos = correct_entries_with_info(
        {"【隐士】发动绝招时", "自己陷入异常状态出血，提升攻击力", "力量+3"}, corrector);
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0].text, whole);
    EXPECT_TRUE(infos[0].is_corrected);
    EXPECT_EQ(infos[1].text, "力量+3");
}

TEST_F(CorrectEntries, StripsContinuationNoise) {
    // Only with the noise gone does the merge match the entry exactly.
    for (const char* next : {"了发动期间，弹反成功时恢复血量", "\u3000发动期间，弹反成功时恢复血量",
                             "万可\"发动期间，弹反成功时恢复血量"}) {
        const auto infos = correct_entries_with_info({"【执行者】在技艺", next}, corrector);
        ASSERT_EQ(infos.size(), 1u) << next;
        EXPECT_EQ(infos[0].text, executor);
        EXPECT_DOUBLE_EQ(infos[0].similarity, 1.0) << next;
    }
}

TEST_F(CorrectEntries, NoiseOnlyLineAndCorrectedLinesStandAlone) {
    // The continuation is all noise: no merge, it becomes an entry of its own.
    auto infos = correct_entries_with_info({"【执行者】在技艺", "了万"}, corrector);
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[1].text, "了万");
    EXPECT_FALSE(infos[1].is_corrected);
    // A corrected entry is never merged with its successor.
    infos = correct_entries_with_info({"力量+3", "提升攻击力"}, corrector);
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_EQ(infos[0].text, "力量+3");
    EXPECT_EQ(infos[1].text, "提升攻击力");
    EXPECT_TRUE(correct_entries_with_info({}, corrector).empty());
}

TEST_F(CorrectEntries, NoiseLineSwallowedByFollowingAffix) {
    // "xx" matches nothing; "xx提升攻击力" scores higher, so both are consumed.
    auto infos = correct_entries_with_info({"xx", "提升攻击力"}, corrector);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_EQ(infos[0].text, "提升攻击力");  // 2*5/12 = 0.83
    EXPECT_TRUE(infos[0].is_corrected);
    // A longer noise line: the merge still wins but stays below the threshold,
    // so the affix after it stands alone rather than being lost in the merge.
    infos = correct_entries_with_info({"xxxxxxxx", "提升攻击力"}, corrector);
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_FALSE(infos[0].is_corrected);
    EXPECT_EQ(infos[0].text, "xxxxxxxx");
    EXPECT_TRUE(infos[1].is_corrected);
    EXPECT_EQ(infos[1].text, "提升攻击力");
    // Two halves that correct to nothing either way are still one entry: 2*10/32 beats 2*8/30.
    infos = correct_entries_with_info({"【执行者】在技艺", "发动"}, corrector);
    ASSERT_EQ(infos.size(), 1u);
    EXPECT_FALSE(infos[0].is_corrected);
    EXPECT_EQ(infos[0].text, "【执行者】在技艺发动");
}

TEST(VocabularyText, LineFormat) {
    const std::string text =
        "\xEF\xBB\xBF力量+3\r\n"
        "\r\n"
        "  旧文本 → 提升攻击力 → 其他\r\n"
        "→   \n"
        "\u3000灵巧+1\u3000\n"
        "力量+3\n"
        "bad\xFF"
        "byte\n"
        "末行";
    int invalid = 0;
    EXPECT_EQ(
        parse_vocabulary_text(text, &invalid),
        (std::vector<std::string>{"力量+3", "提升攻击力 → 其他", "灵巧+1", "力量+3", "末行"}));
    EXPECT_EQ(invalid, 1) << "the line with an invalid byte is left out, the rest kept";
}

}  // namespace
}  // namespace tessera
