// A sell run end to end over relics with an affix the vocabulary lacks:
// tessera-run from a throwaway installed layout, the real X11 back end and OCR
// engine, the game simulator (which draws any text) on a throwaway Xvfb.
#include <gtest/gtest.h>

#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <set>

#include "core/unknown_affixes/unknown_affix_store.h"
#include "support/tessera_run_session.h"

namespace tessera {
namespace {

using test::ids_of;

constexpr const char* UNKNOWN = "未知的神秘效果";

Json relic(Json affixes) {
    return {{"mode", "normal"}, {"state", "Light"}, {"affixes", std::move(affixes)}};
}

TEST(UnknownAffixEndToEnd, RelicsAreJudgedOnTheirReadableAffixes) {
    const Json scenario = {{"start_screen", "ritual"},
                           {"relics",
                            {
                                relic({UNKNOWN, "生命力+3", "提升物理攻击力+2"}),  // 1 qualified
                                relic({UNKNOWN, "生命力+3"}),                      // 2 single match
                                relic({"灵巧+1", "信仰+1"}),                       // 3
                            }}};
    test::TesseraRunSession run(1920, 1080, scenario,
                                test::presets_file({"提升物理攻击力+2", "生命力+3"}, {}, {}));
    ASSERT_EQ(run.error(), "");
    const test::RunOutput out =
        run.run("clean", {"--mode", "normal", "--cleaning", "sell", "--max", "0"});
    ASSERT_EQ(out.exit_code, 0) << out.text;
    EXPECT_FALSE(out.contains("OCR识别失败")) << out.text;
    EXPECT_TRUE(out.contains("[SUCCESS] 已达到最大检测数量: 3"));
    EXPECT_EQ(ids_of(run.sim().journal(), "sold"), (std::set<int>{2, 3})) << out.text;
    EXPECT_EQ(out.result["stats"]["qualified"], 1);
    EXPECT_EQ(out.result["stats"]["unqualified"], 2);

    // The unknown affix is recorded alone, with the picture of its one line.
    const std::filesystem::path folder =
        std::filesystem::path(run.root().path().toStdString()) / "data/unknown_affixes";
    const UnknownAffixStore store(folder.string());
    ASSERT_EQ(store.entries().size(), 1u) << out.text;
    const UnknownAffix seen = store.entries()[0];
    EXPECT_EQ(seen.text, UNKNOWN);
    const std::string png = store.image_png(seen.id);
    const cv::Mat picture =
        cv::imdecode(std::vector<uchar>(png.begin(), png.end()), cv::IMREAD_COLOR);
    ASSERT_FALSE(picture.empty());
    EXPECT_EQ(picture.rows, 833 - 810) << "the first line span of the reference layout";
}

}  // namespace
}  // namespace tessera
