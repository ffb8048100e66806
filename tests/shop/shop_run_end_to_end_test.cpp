// Shop runs end to end: tessera-run from a throwaway installed layout, the
// real X11 back end and OCR engine, the game simulator on a throwaway Xvfb.
// The simulator deals a known stock, so the presets make the right answer
// known; its journal shows what the run really kept and sold.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <set>

#include "support/game_text.h"
#include "support/save_fixture.h"
#include "support/tessera_run_session.h"

namespace tessera {
namespace {

using test::ids_of;
using test::RunOutput;

using namespace test::effect;

const Json PRESETS = test::known_presets();

// The first and fourth of every five qualify.
const Json NORMAL_STOCK = test::known_normal_stock();

// The first of every three qualifies; the second is blacklisted; the third
// holds one wanted affix.
const Json DEEP_STOCK = {
    test::shown_texts({ARCANE_2, DEXTERITY_2, PHYSICAL_ATTACK_1}),
    Json::array({test::with_curse(ARCANE_2, LOWER_VIGOR), test::shown_text(DEXTERITY_2)}),
    test::shown_texts({ARCANE_2, FAITH_2}),
};

Json shop(long long currency, const Json& stock) {
    return {{"start_screen", "merchant"}, {"currency", currency},       {"relic_price", 600},
            {"sale_refund", 100},         {"shop_scroll_presses", 4},   {"shop_stock", stock}};
}

// Bought relic ids, split by whether the stock entry they were dealt qualifies.
struct Bought {
    std::set<int> wanted;
    std::set<int> unwanted;
};

Bought bought(const Json& journal, int cycle, const std::set<int>& wanted_places) {
    Bought result;
    int n = 0;
    for (const Json& event : journal["events"]) {
        if (event["type"] != "bought")
            continue;
        const int id = event["relic"].get<int>();
        (wanted_places.count(n++ % cycle) ? result.wanted : result.unwanted).insert(id);
    }
    return result;
}

std::vector<int> recorded_indexes(const RunOutput& out) {
    std::vector<int> indexes;
    for (const Json& relic : out.result["qualified_relics"])
        indexes.push_back(relic["index"].get<int>());
    return indexes;
}

// Every run here reads each hit of its line cache again and says whether the
// read differed ("校验不一致 N 行" in its closing lines).
const bool VERIFY_LINE_CACHE = setenv("TESSERA_OCR_CACHE_VERIFY", "1", 1) == 0;

// 12000, then 6600 after the first batch (six sold at 100), then 1200.
TEST(ShopRunEndToEnd, BuysUntilTheCurrencyFloorAndKeepsExactlyTheQualifiedRelics) {
    test::TesseraRunSession run(1920, 1080, shop(12000, {{"normal", NORMAL_STOCK}}), PRESETS);
    ASSERT_EQ(run.error(), "");
    const RunOutput out = run.run(
        "shop", {"--mode", "normal", "--version", "new", "--stop-currency", "5000"});
    ASSERT_EQ(out.exit_code, 0) << out.text;
    const Json journal = run.sim().journal();
    const Bought relics = bought(journal, 5, {0, 3});
    ASSERT_EQ(relics.wanted.size() + relics.unwanted.size(), 20u) << out.text;
    EXPECT_EQ(ids_of(journal, "kept"), relics.wanted) << out.text;
    EXPECT_EQ(ids_of(journal, "sold"), relics.unwanted);
    EXPECT_EQ(out.result["stats"], Json({{"total_purchased", 20},
                                         {"qualified", 8},
                                         {"unqualified", 12},
                                         {"sold", 12}}));
    EXPECT_EQ(recorded_indexes(out), (std::vector<int>{1, 4, 6, 9, 11, 14, 16, 19}));
    EXPECT_TRUE(out.contains("[INFO] 找到遗物（滚动4次）"));
    EXPECT_TRUE(out.contains("[WARNING] 暗痕不足（当前1200 < 停止值5000），停止购买")) << out.text;
    EXPECT_EQ(journal["currency"], 1200);
    ASSERT_TRUE(VERIFY_LINE_CACHE);
    EXPECT_TRUE(out.contains("，校验不一致 0 行")) << out.text;
    EXPECT_FALSE(out.contains("文字识别缓存与重新识别不一致")) << out.text;
}

// At 1280 x 720 the scaled icon template is a pixel larger than the scaled
// icon region; the goods must still be found.
TEST(ShopRunEndToEnd, DeepNightAtASmallWindowSellsBlacklistedAndSingleMatches) {
    test::TesseraRunSession run(1280, 720, shop(7000, {{"deepnight", DEEP_STOCK}}), PRESETS);
    ASSERT_EQ(run.error(), "");
    const RunOutput out = run.run(
        "shop", {"--mode", "deepnight", "--version", "old", "--stop-currency", "5000"});
    ASSERT_EQ(out.exit_code, 0) << out.text;
    const Json journal = run.sim().journal();
    const Bought relics = bought(journal, 3, {0});
    ASSERT_EQ(relics.wanted.size() + relics.unwanted.size(), 10u) << out.text;
    EXPECT_EQ(ids_of(journal, "kept"), relics.wanted) << out.text;
    EXPECT_EQ(ids_of(journal, "sold"), relics.unwanted);
    for (const Json& event : journal["events"]) {
        if (event["type"] == "bought") {
            EXPECT_EQ(event["version"], "old");
        }
    }
}

TEST(ShopRunEndToEnd, SigintDuringAWalkEndsTheRunAfterTheConfirmation) {
    test::TesseraRunSession run(1920, 1080, shop(60000, {{"normal", NORMAL_STOCK}}), PRESETS);
    ASSERT_EQ(run.error(), "");
    run.start("shop", {"--mode", "normal", "--version", "new", "--stop-currency", "0"});
    ASSERT_TRUE(run.wait_for_output("[INFO] 处理第 3/10 个遗物"));
    run.signal(SIGINT);
    const RunOutput out = run.finish(10000);
    EXPECT_EQ(out.exit_code, 0) << out.text;
    EXPECT_TRUE(out.contains("[INFO] 已确认操作")) << out.text;
    EXPECT_FALSE(out.contains("处理第 5/10 个遗物"));
    EXPECT_FALSE(out.contains("十连购买成功，总购买: 20"));
    EXPECT_EQ(out.result["stats"]["total_purchased"], 10);
    const Json journal = run.sim().journal();
    EXPECT_EQ(ids_of(journal, "kept").size() + ids_of(journal, "sold").size(),
              std::size_t(out.result["stats"]["qualified"].get<int>() +
                          out.result["stats"]["sold"].get<int>()));
}

// 5500 passes the stop value of 5000 but buys no ten relics at 600: the game
// refuses, and the run says so instead of walking relics that are not there.
TEST(ShopRunEndToEnd, ARefusedPurchaseEndsTheRunWithItsOwnLine) {
    test::TesseraRunSession run(1920, 1080, shop(5500, {{"normal", NORMAL_STOCK}}), PRESETS);
    ASSERT_EQ(run.error(), "");
    const RunOutput out = run.run(
        "shop", {"--mode", "normal", "--version", "new", "--stop-currency", "5000"});
    ASSERT_EQ(out.exit_code, 0) << out.text;
    EXPECT_TRUE(out.contains("[WARNING] 暗痕不足以购买十个遗物，停止购买")) << out.text;
    EXPECT_FALSE(out.contains("十连购买成功"));
    EXPECT_FALSE(out.contains("处理第 1/10 个遗物"));
    EXPECT_EQ(out.result["outcome"]["kind"], "finished");
    EXPECT_EQ(out.result["stats"]["total_purchased"], 0);
    const Json journal = run.sim().journal();
    EXPECT_GE(test::GameSimSession::count(journal, "purchase_refused"), 1);
    EXPECT_EQ(test::GameSimSession::count(journal, "purchase"), 0);
}

// Out in the world: a stop while the merchant's screen is being opened.
TEST(ShopRunEndToEnd, AStopWhileOpeningTheMerchantIsAStopNotAFailure) {
    Json scenario = shop(12000, {{"normal", NORMAL_STOCK}});
    scenario["start_screen"] = "world";
    test::TesseraRunSession run(1920, 1080, scenario, PRESETS);
    ASSERT_EQ(run.error(), "");
    run.start("shop", {"--mode", "normal", "--version", "new", "--stop-currency", "0"});
    ASSERT_TRUE(run.wait_for_output("[INFO] 不在商人界面，尝试进入..."));
    run.signal(SIGINT);
    const RunOutput out = run.finish(10000);
    EXPECT_EQ(out.exit_code, 0) << out.text;
    EXPECT_EQ(out.result["outcome"]["kind"], "stopped") << out.text;
    EXPECT_FALSE(out.contains("无法进入商人界面"));
    EXPECT_FALSE(out.contains("界面检查失败"));
}

TEST(ShopRunEndToEnd, WithoutAGameWindowTheRunFails) {
    test::TesseraRunSession run(1920, 1080, shop(12000, {{"normal", NORMAL_STOCK}}), PRESETS);
    ASSERT_EQ(run.error(), "");
    run.sim().stop();
    const RunOutput out = run.run(
        "shop", {"--mode", "normal", "--version", "new", "--stop-currency", "0"});
    EXPECT_EQ(out.exit_code, 1) << out.text;
    EXPECT_EQ(out.result["outcome"], Json({{"kind", "failed"}, {"reason", "未找到游戏窗口"}}));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(run.root().path().toStdString()) /
                                         "data" / "failed_checks"));
}

// Save-load: Steam's folder and APPDATA in a temporary directory, the
// simulator reading and writing the real save file there. 12000 buys one
// batch (6600 left, four kept); below 10000 the run quits to the title, puts
// the save of its start back and buys another batch with the 12000 again;
// eight kept reach the target of six at the next pass.
TEST(ShopRunEndToEnd, SaveLoadRerollsFromTheStartingSaveUntilTheTarget) {
    const char* steam_id = "76561198000000001";
    QTemporaryDir machine;
    const std::filesystem::path home = machine.path().toStdString();
    const std::filesystem::path steam = home / "Steam";
    std::filesystem::create_directories(steam / "config");
    std::ofstream(steam / "config" / "loginusers.vdf")
        << test::login_file({{steam_id, {{"AccountName", "tessera"}, {"MostRecent", "1"}}}});
    const test::ScopedEnv appdata("APPDATA", (home / "AppData").string());
    const std::filesystem::path save = home / "AppData" / "Nightreign" / steam_id / "NR0000.sl2";

    Json scenario = shop(12000, {{"normal", NORMAL_STOCK}});
    scenario["save_file"] = save.string();
    test::TesseraRunSession run(1600, 900, scenario, PRESETS);
    ASSERT_EQ(run.error(), "");
    const std::filesystem::path root = run.root().path().toStdString();
    std::ofstream(root / "data" / "settings.json") << Json({{"steam_path", steam.string()}}).dump(2);

    const RunOutput out = run.run("shop", {"--mode", "normal", "--version", "new",
                                           "--stop-currency", "0", "--sl-target", "6"});
    ASSERT_EQ(out.exit_code, 0) << out.text;
    EXPECT_TRUE(out.contains("[WARNING] 暗痕不足 (6600 < 10000)，合格遗物 4/6，执行存档恢复..."))
        << out.text;
    EXPECT_TRUE(out.contains("[SUCCESS] 存档恢复成功"));
    EXPECT_TRUE(out.contains("[SUCCESS] 检测到游戏界面（识别到: 12000）")) << out.text;
    EXPECT_TRUE(out.contains("[SUCCESS] 已达到目标合格遗物数量 (8/6)"));
    EXPECT_EQ(out.result["stats"], Json({{"total_purchased", 10},
                                         {"qualified", 8},
                                         {"unqualified", 6},
                                         {"sold", 6}}));
    EXPECT_EQ(recorded_indexes(out), (std::vector<int>{1, 4, 6, 9, 1, 4, 6, 9}));

    const Json journal = run.sim().journal();
    ASSERT_EQ(test::GameSimSession::count(journal, "save_loaded"), 1) << out.text;
    for (const Json& event : journal["events"]) {
        if (event["type"] == "save_loaded") {
            EXPECT_EQ(event["currency"], 12000) << "the currency of the run's start";
        }
    }
    const Bought relics = bought(journal, 5, {0, 3});
    EXPECT_EQ(ids_of(journal, "kept"), relics.wanted);
    EXPECT_EQ(ids_of(journal, "sold"), relics.unwanted);
    EXPECT_EQ(journal["currency"], 6600);
    EXPECT_TRUE(std::filesystem::exists(root / "data" / "save_backups" / steam_id /
                                        "sl_auto_backup.sl2"));
    EXPECT_TRUE(std::filesystem::exists(save.string() + ".bak"));
}

// The game on another screen: the merchant cannot be opened, and the run
// leaves a picture of what it saw, named in its log, before its error.
TEST(ShopRunEndToEnd, AFailedMerchantCheckLeavesAPictureOfTheScreen) {
    Json scenario = shop(12000, {{"normal", NORMAL_STOCK}});
    scenario["start_screen"] = "ritual";
    test::TesseraRunSession run(1280, 720, scenario, PRESETS);
    ASSERT_EQ(run.error(), "");
    const RunOutput out = run.run(
        "shop", {"--mode", "normal", "--version", "new", "--stop-currency", "0"});
    ASSERT_EQ(out.exit_code, 1) << out.text;  // the run failed
    const std::string head = "[WARNING] 界面检查失败（商人界面），识别到: 遗物仪式，截图: ";
    const auto line = out.text.find(head);
    ASSERT_NE(line, std::string::npos) << out.text;
    const auto start = line + head.size();
    const std::string path = out.text.substr(start, out.text.find('\n', start) - start);
    const cv::Mat picture = cv::imread(path);
    ASSERT_FALSE(picture.empty()) << path;
    EXPECT_EQ(picture.cols, 1280);
    EXPECT_GT(picture.rows, 720) << "the frame and the caption band";
    EXPECT_LT(line, out.text.find("[ERROR] 无法进入商人界面"));
    EXPECT_EQ(run.sim().count(run.sim().journal(), "bought"), 0);
}

}  // namespace
}  // namespace tessera
