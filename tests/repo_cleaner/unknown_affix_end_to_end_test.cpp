// Sell runs end to end over relics with an affix line no entry names:
// tessera-run from a throwaway installed layout, the real X11 back end and OCR
// engine, the game simulator (which draws any text) on a throwaway Xvfb. Such
// a line may be the affix the presets want, so a relic that holds one and that
// nothing else qualifies is kept, never sold on what was read of the rest.
#include <gtest/gtest.h>

#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <set>

#include "core/unknown_affixes/unknown_affix_store.h"
#include "support/game_text.h"
#include "support/tessera_run_session.h"

namespace tessera {
namespace {

using namespace test::effect;
using test::ids_of;
using test::shown_text;

// Not a text of the game: an effect the vocabulary lacks, as a game update
// brings them.
constexpr const char* UNKNOWN = "未知的神秘效果";

Json relic(Json affixes) {
    return {{"mode", "normal"}, {"state", "Light"}, {"affixes", std::move(affixes)}};
}

Json ritual(Json relics) {
    return {{"start_screen", "ritual"}, {"relics", std::move(relics)}};
}

const Json PRESETS = test::presets_file(test::affix_entries({PHYSICAL_ATTACK_2, VIGOR_3}), {}, {});

test::RunOutput sell(test::TesseraRunSession& run) {
    return run.run("clean", {"--mode", "normal", "--cleaning", "sell", "--max", "0"});
}

std::vector<UnknownAffix> unknown_list(const test::TesseraRunSession& run) {
    const std::filesystem::path folder =
        std::filesystem::path(run.root().path().toStdString()) / "data/unknown_affixes";
    return UnknownAffixStore(folder.string()).entries();
}

// Under a file-size limit the unknown-affix store cannot write its picture:
// the run says so and ends with its result, not killed by the limit's signal.
TEST(UnknownAffixEndToEnd, AFileSizeLimitFailsTheWriteNotTheRun) {
    test::TesseraRunSession run(
        1280, 720, ritual({relic({UNKNOWN, shown_text(VIGOR_3), shown_text(PHYSICAL_ATTACK_2)})}),
        PRESETS);
    ASSERT_EQ(run.error(), "");
    run.limit_file_size(64);
    const test::RunOutput out = sell(run);
    ASSERT_TRUE(out.result.is_object()) << "exit " << out.exit_code << ": " << out.text;
    EXPECT_EQ(out.result["outcome"]["kind"], "finished") << out.text;
    EXPECT_TRUE(unknown_list(run).empty());
}

// Relic 2 was sold as a single match before unknown lines held a relic back:
// its unknown line may be the second affix the presets want.
TEST(UnknownAffixEndToEnd, RelicsAreJudgedOnTheirReadableAffixes) {
    test::TesseraRunSession run(
        1920, 1080,
        ritual({
            relic({UNKNOWN, shown_text(VIGOR_3), shown_text(PHYSICAL_ATTACK_2)}),  // 1 qualified
            relic({UNKNOWN, shown_text(VIGOR_3)}),                                 // 2 in doubt
            relic(test::shown_texts({DEXTERITY_1, FAITH_1})),                      // 3
        }),
        PRESETS);
    ASSERT_EQ(run.error(), "");
    const test::RunOutput out = sell(run);
    ASSERT_EQ(out.exit_code, 0) << out.text;
    EXPECT_FALSE(out.contains("OCR识别失败")) << out.text;
    EXPECT_TRUE(out.contains("[SUCCESS] 已达到最大检测数量: 3"));
    EXPECT_EQ(ids_of(run.sim().journal(), "sold"), (std::set<int>{3})) << out.text;
    EXPECT_EQ(out.result["stats"]["qualified"], 1);
    EXPECT_EQ(out.result["stats"]["unqualified"], 2);
    EXPECT_EQ(out.result["stats"]["sold"], 1);
    EXPECT_TRUE(out.contains("不合格遗物 (unknown_affix)"));
    EXPECT_TRUE(out.contains("[WARNING] 有无法确认的词条，保留该遗物"));

    // The unknown affix is recorded alone, with the picture of its one line.
    const std::vector<UnknownAffix> seen = unknown_list(run);
    ASSERT_EQ(seen.size(), 1u) << out.text;
    EXPECT_EQ(seen[0].text, UNKNOWN);
    const std::filesystem::path folder =
        std::filesystem::path(run.root().path().toStdString()) / "data/unknown_affixes";
    const std::string png = UnknownAffixStore(folder.string()).image_png(seen[0].id);
    const cv::Mat picture =
        cv::imdecode(std::vector<uchar>(png.begin(), png.end()), cv::IMREAD_COLOR);
    ASSERT_FALSE(picture.empty());
    EXPECT_EQ(picture.rows, 833 - 810) << "the first line span of the reference layout";
}

// The screen text of an effect with its final full-width tier digit blotted out.
std::string blotted_tier(std::int64_t id) {
    const std::string text = shown_text(id);
    const std::string digit = text.size() >= 3 ? text.substr(text.size() - 3) : "";
    EXPECT_TRUE(digit.size() == 3 && digit[0] == '\xEF' && digit[1] == '\xBC' &&
                digit[2] >= '\x90' && digit[2] <= '\x99')
        << text << " does not end in a full-width digit";
    return text.substr(0, text.size() - digit.size()) + "■";
}

// Each of the first two relics would be a single match, and sold, had its
// first line been corrected to the nearest entry: a blotted "+2", and the
// "+3" of an effect whose ordinary tiers stop at "+2", are both nearest to
// the ordinary "+1" and "+2". Relic 3 is that single match read whole.
TEST(UnknownAffixEndToEnd, ARelicIsNeverSoldOnATierThatWasNotRead) {
    const std::string blotted = blotted_tier(PHYSICAL_ATTACK_2);
    test::TesseraRunSession run(1920, 1080,
                                ritual({
                                    relic({blotted, shown_text(DEXTERITY_1)}),
                                    relic(test::shown_texts({PHYSICAL_ATTACK_3, DEXTERITY_1})),
                                    relic(test::shown_texts({PHYSICAL_ATTACK_2, DEXTERITY_1})),
                                }),
                                PRESETS);
    ASSERT_EQ(run.error(), "");
    const test::RunOutput out = sell(run);
    ASSERT_EQ(out.exit_code, 0) << out.text;
    EXPECT_EQ(ids_of(run.sim().journal(), "sold"), (std::set<int>{3})) << out.text;
    EXPECT_EQ(out.result["stats"]["qualified"], 0);
    EXPECT_EQ(out.result["stats"]["sold"], 1);

    // "+3" is read as it stands and corrected to no other tier.
    const std::string third = test::affix_entry(PHYSICAL_ATTACK_3);
    EXPECT_TRUE(out.contains("[存疑] " + third + " (等级与 ")) << out.text;
    EXPECT_FALSE(out.contains("[纠正] " + third)) << out.text;

    // Both lines are in the list the player adds entries from.
    std::set<std::string> texts;
    for (const UnknownAffix& affix : unknown_list(run))
        texts.insert(affix.text);
    EXPECT_TRUE(texts.count(third)) << out.text;
    const std::string second = test::affix_entry(PHYSICAL_ATTACK_2);
    EXPECT_TRUE(texts.count(second.substr(0, second.size() - 1) + "■"))
        << "the blotted line as it was read\n"
        << out.text;
}

}  // namespace
}  // namespace tessera
