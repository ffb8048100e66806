// Cleaning runs end to end: tessera-run from a throwaway installed layout,
// the real X11 back end and OCR engine, the game simulator on a throwaway
// Xvfb. Presets make the right answer known; the simulator's journal shows
// what the run really did to the inventory.
#include <gtest/gtest.h>
#include <signal.h>

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <tuple>

#include "core/utils/json_file.h"
#include "support/game_sim_session.h"
#include "support/game_text.h"
#include "support/tessera_run_session.h"
#include "support/xvfb_session.h"

// Xlib last: its macros clash with Qt's headers.
#include <X11/Xlib.h>

namespace tessera {
namespace {

using test::GameSimSession;
using test::XvfbSession;

// One simulator and one installed tessera-run beside it, running "clean".
class CleanRun : public test::TesseraRunSession {
  public:
    using TesseraRunSession::TesseraRunSession;
    void start(const QStringList& args) { TesseraRunSession::start("clean", args); }
    test::RunOutput run(const QStringList& args) { return TesseraRunSession::run("clean", args); }
};

using test::ids_of;
using test::RunOutput;

using test::scenario_relic;
using test::shown_texts;
using namespace test::effect;

const Json PRESETS = test::known_presets();

// Every run here reads each hit of its line cache again and says whether the
// read differed ("校验不一致 N 行" in its closing lines).
const bool VERIFY_LINE_CACHE = setenv("TESSERA_OCR_CACHE_VERIFY", "1", 1) == 0;

TEST(CleanRunEndToEnd, SellNormalSellsExactlyTheUnqualifiedFreeRelics) {
    CleanRun run(1920, 1080, test::known_repository(), PRESETS);
    ASSERT_EQ(run.error(), "");
    const RunOutput out = run.run({"--mode", "normal", "--cleaning", "sell", "--max", "0"});
    ASSERT_EQ(out.exit_code, 0) << out.text;
    const Json journal = run.sim().journal();
    EXPECT_EQ(ids_of(journal, "sold"), (std::set<int>{2, 5, 10})) << out.text;
    EXPECT_TRUE(ids_of(journal, "unfavorited").empty());
    EXPECT_EQ(out.result["stats"], test::known_sell_stats());
    std::vector<int> recorded;
    for (const Json& r : out.result["qualified_relics"])
        recorded.push_back(r["index"].get<int>());
    EXPECT_EQ(recorded, (std::vector<int>{2, 5, 10})) << "the sold relics, by their run numbers";
    EXPECT_TRUE(out.contains("[INFO] 执行售出操作 (3个遗物)..."));
    EXPECT_TRUE(out.contains("[SUCCESS] 已达到最大检测数量: 10"));
    ASSERT_TRUE(VERIFY_LINE_CACHE);
    // The first relic's lines are read when it is judged, later relics'
    // mostly while their picture settles; how many depends on the moment a
    // glance catches the redraw, but the three repeated lines always hit.
    const QRegularExpression cache_line(QStringLiteral(
        "\\[DEBUG\\] 文字识别缓存: 命中 (\\d+) / 共 11 行(，提前识别 \\d+ 行)?，校验不一致 0 行"));
    const QRegularExpressionMatch cache = cache_line.match(QString::fromStdString(out.text));
    ASSERT_TRUE(cache.hasMatch()) << out.text;
    EXPECT_GE(cache.captured(1).toInt(), 3);
}

// The game letterboxes its 16:9 picture in a window of another shape; the
// run reads the picture, not the bars, and sells the same relics.
TEST(CleanRunEndToEnd, WindowsOfOtherShapesSellTheSameRelics) {
    for (const auto& [w, h] :
         {std::pair{2560, 1080}, std::pair{1920, 1200}, std::pair{1280, 800}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        CleanRun run(w, h, test::known_repository(), PRESETS);
        ASSERT_EQ(run.error(), "");
        const RunOutput out = run.run({"--mode", "normal", "--cleaning", "sell", "--max", "0"});
        ASSERT_EQ(out.exit_code, 0) << out.text;
        EXPECT_EQ(ids_of(run.sim().journal(), "sold"), (std::set<int>{2, 5, 10})) << out.text;
        EXPECT_EQ(out.result["stats"], test::known_sell_stats());
    }
}

// The player resizes the window as a key goes out: the new size shows before
// the key's effect, which a slow game shows only a quarter second later. Read against
// the relic before, the run would fall one relic behind and sell the wrong
// ones.
TEST(CleanRunEndToEnd, AWindowResizedMidRunIsNotReadOneRelicBehind) {
    for (const auto& [press, w, h] : {std::tuple{2, 1280, 720}, std::tuple{4, 800, 450}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Json scenario = test::known_repository();
        scenario["resize"] = {{"key", "right"}, {"press", press}, {"size", {w, h}}};
        scenario["input_latency_ms"] = 250;
        CleanRun run(1920, 1080, scenario, PRESETS);
        ASSERT_EQ(run.error(), "");
        const RunOutput out = run.run({"--mode", "normal", "--cleaning", "sell", "--max", "0"});
        ASSERT_EQ(out.exit_code, 0) << out.text;
        const Json journal = run.sim().journal();
        ASSERT_EQ(GameSimSession::count(journal, "resize"), 1) << out.text;
        EXPECT_EQ(ids_of(journal, "sold"), (std::set<int>{2, 5, 10})) << out.text;
        EXPECT_EQ(out.result["stats"], test::known_sell_stats()) << out.text;
        EXPECT_TRUE(out.contains("重新读取当前遗物")) << out.text;
    }
}

// The last normal relic is one to sell. "f" marks it and selects nothing
// else, so a limit above the count must end the run there, not judge the
// marked relic again and toggle its mark off and on.
TEST(CleanRunEndToEnd, ALimitAboveTheCountEndsAtTheLastRelicWithItsMarkKept) {
    CleanRun run(1280, 720, test::known_repository(), PRESETS);
    ASSERT_EQ(run.error(), "");
    const RunOutput out = run.run({"--mode", "normal", "--cleaning", "sell", "--max", "50"});
    ASSERT_EQ(out.exit_code, 0) << out.text;
    const Json journal = run.sim().journal();
    EXPECT_EQ(ids_of(journal, "sold"), (std::set<int>{2, 5, 10})) << out.text;
    EXPECT_TRUE(ids_of(journal, "unmarked").empty()) << out.text;
    EXPECT_EQ(out.result["stats"]["total_detected"], 10);
    EXPECT_EQ(out.result["stats"]["sold"], 3);
    EXPECT_TRUE(out.contains("[SUCCESS] 已到达遗物列表末尾"));
}

TEST(CleanRunEndToEnd, SellDeepnightWithFavouritedAndBlacklistAtAnotherSize) {
    CleanRun run(1280, 720, test::known_repository(), PRESETS);
    ASSERT_EQ(run.error(), "");
    const RunOutput out =
        run.run({"--mode", "deepnight", "--cleaning", "sell", "--max", "0", "--allow-favorited"});
    ASSERT_EQ(out.exit_code, 0) << out.text;
    const Json journal = run.sim().journal();
    // 11: blacklisted; 12: two wanted affixes; 13: favourited and qualified.
    EXPECT_EQ(ids_of(journal, "sold"), (std::set<int>{11})) << out.text;
    EXPECT_TRUE(ids_of(journal, "unfavorited").empty());
    EXPECT_TRUE(out.contains("不合格遗物 (blacklist_match)"));
    EXPECT_EQ(out.result["stats"]["qualified"], 2);
}

TEST(CleanRunEndToEnd, FavouriteRunFavouritesQualifiedAndUnfavouritesTheRest) {
    CleanRun run(1920, 1080, test::known_repository(), PRESETS);
    ASSERT_EQ(run.error(), "");
    const RunOutput out =
        run.run({"--mode", "normal", "--cleaning", "favorite", "--max", "10", "--allow-favorited"});
    ASSERT_EQ(out.exit_code, 0) << out.text;
    const Json journal = run.sim().journal();
    EXPECT_EQ(ids_of(journal, "favorited"), (std::set<int>{1, 8})) << out.text;
    EXPECT_EQ(ids_of(journal, "unfavorited"), (std::set<int>{3}));
    EXPECT_TRUE(ids_of(journal, "sold").empty());
    EXPECT_EQ(out.result["stats"]["favorited"], 2);
    EXPECT_EQ(out.result["stats"]["unfavorited"], 1);
    EXPECT_EQ(out.result["qualified_relics"].size(), 2u);
}

// A preview reads and judges every relic and presses nothing but "right";
// a relic unticked in its list is kept by the sell run that follows.
TEST(CleanRunEndToEnd, PreviewListsWhatTheRunWouldDoAndTheRunKeepsAnUntickedRelic) {
    CleanRun run(1920, 1080, test::known_repository(), PRESETS);
    ASSERT_EQ(run.error(), "");
    const RunOutput preview =
        run.run({"--mode", "normal", "--cleaning", "sell", "--max", "0", "--preview"});
    ASSERT_EQ(preview.exit_code, 0) << preview.text;
    std::map<std::string, std::set<int>> groups;
    for (const Json& relic : preview.result["preview"])
        groups[relic["group"].get<std::string>()].insert(relic["place"].get<int>());
    EXPECT_EQ(groups, (std::map<std::string, std::set<int>>{
                          {"将售出", {2, 5, 10}}, {"保留", {1, 8}}, {"跳过", {3, 4, 6, 7, 9}}}))
        << preview.text;
    Json journal = run.sim().journal();
    EXPECT_TRUE(ids_of(journal, "sold").empty());
    EXPECT_EQ(GameSimSession::count(journal, "sale"), 0);
    for (const Json& event : journal["events"]) {
        const std::string key = event.value("key", "");
        EXPECT_TRUE(key != "f" && key != "2" && key != "3") << "pressed " << key;
    }
    EXPECT_TRUE(preview.contains("预览共 10 个遗物，未执行任何售出或收藏"));
    EXPECT_EQ(preview.result["stats"]["sold"], 0);

    Json list = {{"relics", preview.result["preview"]}};
    for (Json& relic : list["relics"]) {
        if (relic["place"] == 5)
            relic["ticked"] = false;
    }
    const std::string keep = run.root().filePath("keep.json").toStdString();
    ASSERT_TRUE(write_json_file(keep, list));
    const RunOutput out = run.run({"--mode", "normal", "--cleaning", "sell", "--max", "0", "--keep",
                                   QString::fromStdString(keep)});
    ASSERT_EQ(out.exit_code, 0) << out.text;
    journal = run.sim().journal();
    EXPECT_EQ(ids_of(journal, "sold"), (std::set<int>{2, 10})) << out.text;
    EXPECT_TRUE(out.contains("预览中已取消勾选，保留该遗物"));

    // A list that is not one is refused before anything is pressed.
    ASSERT_TRUE(write_json_file(keep, Json{{"relics", "nope"}}));
    const RunOutput refused = run.run({"--mode", "normal", "--cleaning", "sell", "--max", "0",
                                       "--keep", QString::fromStdString(keep)});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_TRUE(refused.contains("预览列表无效")) << refused.text;
}

// A stop by SIGINT, and one by the stop key while the game has the keyboard.
TEST(CleanRunEndToEnd, StopEndsTheRunAfterThePassUnderWayWithTheManualStopBlock) {
    for (const bool by_key : {false, true}) {
        SCOPED_TRACE(by_key ? "stop key" : "SIGINT");
        CleanRun run(1920, 1080, test::known_repository(), PRESETS);
        ASSERT_EQ(run.error(), "");
        run.start({"--mode", "normal", "--cleaning", "sell", "--max", "0"});
        ASSERT_TRUE(run.wait_for_output("[INFO] 标记售出"));
        QElapsedTimer timer;
        timer.start();
        if (by_key)
            ASSERT_TRUE(run.press("F12"));
        else
            run.signal(SIGINT);
        const RunOutput out = run.finish(10000);
        EXPECT_LT(timer.elapsed(), 1500) << "the run must end soon after the pass under way";
        EXPECT_EQ(out.exit_code, 0) << out.text;
        EXPECT_TRUE(out.contains("[INFO] 清理已停止")) << out.text;
        EXPECT_TRUE(out.contains("[WARNING] 检测到手动停止"));
        EXPECT_FALSE(out.contains("执行售出操作"));
        EXPECT_EQ(GameSimSession::count(run.sim().journal(), "sale"), 0);
        EXPECT_TRUE(out.result["qualified_relics"].empty());
        EXPECT_TRUE(out.contains("[INFO] 按 F12 可随时停止"));
        for (const Json& event : run.sim().journal()["events"])
            EXPECT_NE(QString::fromStdString(event.value("key", "")).toLower(), "f12")
                << "the stop key never reaches the game";
    }
}

// Takes the keyboard from every window, as a chat or browser window would.
void focus_root(const std::string& display_name) {
    Display* display = XOpenDisplay(display_name.c_str());
    ASSERT_NE(display, nullptr);
    XSetInputFocus(display, DefaultRootWindow(display), RevertToNone, CurrentTime);
    XCloseDisplay(display);
}

TEST(CleanRunEndToEnd, NoKeyIsSentWhileTheGameHasLostTheKeyboard) {
    CleanRun run(1920, 1080, test::known_repository(), PRESETS);
    ASSERT_EQ(run.error(), "");
    run.start({"--mode", "normal", "--cleaning", "sell", "--max", "0"});
    ASSERT_TRUE(run.wait_for_output("[INFO] 标记售出"));
    focus_root(run.display());
    ASSERT_TRUE(run.wait_for_output("[WARNING] 游戏窗口不在前台，已暂停发送按键", 10000));
    const int keys_when_paused = GameSimSession::count(run.sim().journal(), "key");
    QThread::msleep(1500);
    EXPECT_EQ(GameSimSession::count(run.sim().journal(), "key"), keys_when_paused);
    run.sim().process().focus(run.sim().window());
    ASSERT_TRUE(run.wait_for_output("[INFO] 游戏窗口已回到前台，继续发送按键", 10000));
    const RunOutput out = run.finish();
    EXPECT_EQ(out.exit_code, 0);
    EXPECT_EQ(ids_of(run.sim().journal(), "sold"), (std::set<int>{2, 5, 10})) << out.text;
}

// Two free copies of a wanted relic side by side, then an unwanted one:
// equal affixes are two relics, not the same one seen twice.
Json twins() {
    return {{"start_screen", "ritual"},
            {"sell_tab_presses", 1},
            {"filter", {{"normal", false}, {"deepnight", false}}},
            {"relics",
             {
                 scenario_relic("Light", shown_texts({PHYSICAL_ATTACK_2, VIGOR_3})),
                 scenario_relic("Light", shown_texts({PHYSICAL_ATTACK_2, VIGOR_3})),
                 scenario_relic("Light", shown_texts({DEXTERITY_1, FAITH_1})),
                 scenario_relic("Light", shown_texts({DEXTERITY_1, FAITH_1})),
             }}};
}

TEST(CleanRunEndToEnd, IdenticalRelicsAreEachJudgedOnTheirOwn) {
    {
        SCOPED_TRACE("sell");
        CleanRun run(1920, 1080, twins(), PRESETS);
        ASSERT_EQ(run.error(), "");
        const RunOutput out = run.run({"--mode", "normal", "--cleaning", "sell", "--max", "0"});
        ASSERT_EQ(out.exit_code, 0) << out.text;
        EXPECT_EQ(ids_of(run.sim().journal(), "sold"), (std::set<int>{3, 4})) << out.text;
        EXPECT_EQ(out.result["stats"]["qualified"], 2);
        EXPECT_EQ(out.result["stats"]["sold"], 2);
        EXPECT_EQ(out.result["qualified_relics"].size(), 2u) << "both sold relics recorded";
        EXPECT_FALSE(out.contains("检测到重复遗物"));
    }
    {
        SCOPED_TRACE("favourite");
        CleanRun run(1920, 1080, twins(), PRESETS);
        ASSERT_EQ(run.error(), "");
        const RunOutput out = run.run({"--mode", "normal", "--cleaning", "favorite", "--max", "0"});
        ASSERT_EQ(out.exit_code, 0) << out.text;
        EXPECT_EQ(ids_of(run.sim().journal(), "favorited"), (std::set<int>{1, 2})) << out.text;
        EXPECT_EQ(out.result["stats"]["favorited"], 2);
        EXPECT_EQ(out.result["qualified_relics"].size(), 2u);
    }
}

TEST(CleanRunEndToEnd, ASellRunWithoutPresetsIsRefusedUnlessAskedFor) {
    const Json empty = test::presets_file({}, {}, {});
    {
        CleanRun run(1920, 1080, twins(), empty);
        ASSERT_EQ(run.error(), "");
        const RunOutput out = run.run({"--mode", "normal", "--cleaning", "sell", "--max", "0"});
        EXPECT_EQ(out.exit_code, 1) << out.text;
        EXPECT_TRUE(
            out.contains("当前模式没有任何预设词条，售出模式会卖掉所有未收藏、未装备的遗物"));
        EXPECT_EQ(out.result["outcome"]["kind"], "failed");
        EXPECT_EQ(GameSimSession::count(run.sim().journal(), "key"), 0) << "nothing pressed";
    }
    {
        CleanRun run(1920, 1080, twins(), empty);
        ASSERT_EQ(run.error(), "");
        const RunOutput out =
            run.run({"--mode", "normal", "--cleaning", "sell", "--max", "0", "--sell-everything"});
        ASSERT_EQ(out.exit_code, 0) << out.text;
        EXPECT_EQ(ids_of(run.sim().journal(), "sold"), (std::set<int>{1, 2, 3, 4})) << out.text;
    }
}

// A list the filter leaves empty shows no cursor: no relic is judged on a
// state nobody read, and a screen without a cursor that no key changes is
// no list whose end was reached: the run fails, pictured.
TEST(CleanRunEndToEnd, RelicsWhoseStateCannotBeToldAreLeftAndEndTheRun) {
    Json scenario = test::known_repository();
    Json deep_only = Json::array();
    for (const Json& relic : scenario["relics"])
        if (relic.value("mode", "normal") == "deepnight")
            deep_only.push_back(relic);
    scenario["relics"] = deep_only;
    CleanRun run(1280, 720, scenario, PRESETS);
    ASSERT_EQ(run.error(), "");
    const RunOutput out = run.run({"--mode", "normal", "--cleaning", "sell", "--max", "0"});
    EXPECT_EQ(out.exit_code, 1) << out.text;
    EXPECT_EQ(out.result["outcome"]["kind"], "failed") << out.text;
    EXPECT_NE(out.result["outcome"]["reason"].get<std::string>().find("未找到选择光标"),
              std::string::npos);
    EXPECT_TRUE(out.contains("[WARNING] 未找到选择光标，无法识别遗物状态，不操作该遗物"));
    EXPECT_FALSE(out.contains("清理完成"));
    const Json journal = run.sim().journal();
    for (const char* effect : {"sold", "marked", "favorited", "unfavorited"})
        EXPECT_TRUE(ids_of(journal, effect).empty()) << effect;
    const std::filesystem::path pictures =
        std::filesystem::path(run.root().path().toStdString()) / "data" / "failed_checks";
    ASSERT_TRUE(std::filesystem::exists(pictures));
    EXPECT_FALSE(std::filesystem::is_empty(pictures));
}

TEST(CleanRunEndToEnd, WithoutAGameWindowTheRunFailsAndTakesNoPicture) {
    CleanRun run(1920, 1080, test::known_repository(), PRESETS);
    ASSERT_EQ(run.error(), "");
    run.sim().stop();
    const RunOutput out = run.run({"--mode", "normal", "--cleaning", "sell", "--max", "0"});
    EXPECT_EQ(out.exit_code, 1) << out.text;
    EXPECT_TRUE(out.contains("[ERROR] 未找到游戏窗口")) << out.text;
    EXPECT_EQ(out.result["outcome"], Json({{"kind", "failed"}, {"reason", "未找到游戏窗口"}}));
    EXPECT_FALSE(out.contains("清理完成"));
    EXPECT_FALSE(out.contains("等待3秒")) << "nothing to wait for";
    const std::filesystem::path pictures =
        std::filesystem::path(run.root().path().toStdString()) / "data" / "failed_checks";
    EXPECT_FALSE(std::filesystem::exists(pictures)) << "no picture of the desktop";
}

// What tessera-run prints goes to data/logs/tessera.log too, each line once:
// the tool's own lines, the run's and the result line.
TEST(CleanRunEndToEnd, TheLogFileHoldsWhatTheRunPrintedOnce) {
    CleanRun run(1920, 1080, test::known_repository(), PRESETS);
    ASSERT_EQ(run.error(), "");
    run.sim().stop();
    const RunOutput out = run.run({"--mode", "normal", "--cleaning", "sell", "--max", "0"});
    ASSERT_TRUE(out.result.is_object()) << out.text;

    std::ifstream in(std::filesystem::path(run.root().path().toStdString()) / "data" / "logs" /
                     "tessera.log");
    std::map<std::string, int> filed;  // level and message, after the time
    int stop_key_lines = 0;
    for (std::string line; std::getline(in, line);) {
        ++filed[line.substr(24)];
        stop_key_lines += line.find("F12") != std::string::npos;
    }
    EXPECT_EQ(filed["ERROR   未找到游戏窗口"], 1) << out.text;
    EXPECT_EQ(filed["INFO    " + out.result.dump(-1, ' ', false, Json::error_handler_t::replace)],
              1);
    EXPECT_EQ(stop_key_lines, 1) << "the tool's line about the stop key";
}

// A stop while the engine is still loading is kept, not lost.
TEST(CleanRunEndToEnd, AStopInTheFirstMomentsEndsTheRunAsStopped) {
    CleanRun run(1920, 1080, test::known_repository(), PRESETS);
    ASSERT_EQ(run.error(), "");
    run.start({"--mode", "normal", "--cleaning", "sell", "--max", "0"});
    // Said before the engine is loaded, which takes a second or more.
    ASSERT_TRUE(run.wait_for_output("可随时停止", 30000));
    run.signal(SIGINT);
    const RunOutput out = run.finish(30000);
    EXPECT_EQ(out.exit_code, 0) << out.text;
    EXPECT_EQ(out.result["outcome"]["kind"], "stopped") << out.text;
    EXPECT_EQ(GameSimSession::count(run.sim().journal(), "key"), 0);
}

// Sent while the program still loads its libraries: the stop is kept all the
// same. Only the launcher's own start, a few milliseconds on a busy machine,
// comes before the signals are held.
TEST(CleanRunEndToEnd, AStopWhileTheProgramLoadsEndsTheRunAsStopped) {
    for (const int after_ms : {20, 100}) {
        SCOPED_TRACE(std::to_string(after_ms) + " ms");
        CleanRun run(1280, 720, test::known_repository(), PRESETS);
        ASSERT_EQ(run.error(), "");
        run.start({"--mode", "normal", "--cleaning", "sell", "--max", "0"});
        QThread::msleep(after_ms);
        run.signal(SIGINT);
        const RunOutput out = run.finish(30000);
        ASSERT_TRUE(out.result.is_object()) << "exit " << out.exit_code << ": " << out.text;
        EXPECT_EQ(out.result["outcome"]["kind"], "stopped") << out.text;
        EXPECT_EQ(GameSimSession::count(run.sim().journal(), "key"), 0);
    }
}

TEST(CleanRunEndToEnd, AGameThatClosesMidRunEndsTheRunWithALine) {
    CleanRun run(1920, 1080, test::known_repository(), PRESETS);
    ASSERT_EQ(run.error(), "");
    run.start({"--mode", "normal", "--cleaning", "sell", "--max", "0"});
    // Relics 2 and 5 are marked, and the screen has shown both marks.
    ASSERT_TRUE(run.wait_for_output("[6] 遗物状态"));
    run.sim().stop();
    const RunOutput out = run.finish(20000);
    EXPECT_EQ(out.exit_code, 1) << out.text;
    EXPECT_TRUE(out.contains("[ERROR] 游戏窗口已关闭，停止")) << out.text;
    EXPECT_EQ(out.result["outcome"]["kind"], "failed");
    // The marks are left for the player, and a failure is not called a stop.
    EXPECT_TRUE(out.contains("[WARNING] 清理未完成，已选中的遗物尚未售出")) << out.text;
    EXPECT_FALSE(out.contains("检测到手动停止"));
    EXPECT_TRUE(out.contains("游戏内已选中 2 个遗物待售出"));
}

// Relics of one mode, all free to sell, in a repository that shows them all.
Json free_relics(const std::string& mode, std::vector<Json> affixes) {
    Json relics = Json::array();
    for (Json& relic_affixes : affixes)
        relics.push_back(scenario_relic("Light", std::move(relic_affixes), mode));
    return {{"start_screen", "ritual"},
            {"sell_tab_presses", 1},
            {"filter", {{"normal", false}, {"deepnight", false}}},
            {"relics", std::move(relics)}};
}

std::map<std::string, std::set<int>> preview_groups(const Json& preview) {
    std::map<std::string, std::set<int>> groups;
    for (const Json& relic : preview)
        groups[relic["group"].get<std::string>()].insert(relic["place"].get<int>());
    return groups;
}

std::vector<std::string> preview_texts(const Json& preview, int place) {
    std::vector<std::string> texts;
    for (const Json& relic : preview) {
        if (relic["place"] == place) {
            for (const Json& affix : relic["affixes"])
                texts.push_back(affix["text"].get<std::string>());
        }
    }
    return texts;
}

// The game breaks these two effects over their slot's two lines; each is read
// as one affix, so that the wanted one counts and the other is no second match.
TEST(CleanRunEndToEnd, TwoLineEffectsAreOneAffixInThePreviewAndTheRun) {
    const Json scenario = free_relics(
        "normal", {
                      shown_texts({RAIDER_SKILL_HIT_BOOSTS, VIGOR_3}),                       // 1
                      shown_texts({RAIDER_SKILL_HIT_BOOSTS, DEXTERITY_1}),                   // 2
                      shown_texts({REVENANT_ART_HEALS_ALLIES, PHYSICAL_ATTACK_2, VIGOR_3}),  // 3
                      shown_texts({REVENANT_ART_HEALS_ALLIES, STRENGTH_1}),                  // 4
                  });
    const Json presets = test::presets_file(
        test::affix_entries({RAIDER_SKILL_HIT_BOOSTS, VIGOR_3, PHYSICAL_ATTACK_2}), {}, {});
    CleanRun run(1920, 1080, scenario, presets);
    ASSERT_EQ(run.error(), "");

    const RunOutput preview =
        run.run({"--mode", "normal", "--cleaning", "sell", "--max", "0", "--preview"});
    ASSERT_EQ(preview.exit_code, 0) << preview.text;
    const Json& relics = preview.result["preview"];
    EXPECT_EQ(preview_groups(relics),
              (std::map<std::string, std::set<int>>{{"将售出", {2, 4}}, {"保留", {1, 3}}}))
        << preview.text;
    EXPECT_EQ(preview_texts(relics, 1), test::affix_entries({RAIDER_SKILL_HIT_BOOSTS, VIGOR_3}));
    EXPECT_EQ(preview_texts(relics, 3),
              test::affix_entries({REVENANT_ART_HEALS_ALLIES, PHYSICAL_ATTACK_2, VIGOR_3}));
    EXPECT_TRUE(ids_of(run.sim().journal(), "sold").empty());

    const RunOutput out = run.run({"--mode", "normal", "--cleaning", "sell", "--max", "0"});
    ASSERT_EQ(out.exit_code, 0) << out.text;
    EXPECT_EQ(ids_of(run.sim().journal(), "sold"), (std::set<int>{2, 4})) << out.text;
    EXPECT_EQ(out.result["stats"]["qualified"], 2);
    EXPECT_EQ(out.result["stats"]["sold"], 2);
    ASSERT_EQ(out.result["qualified_relics"].size(), 2u);
    std::vector<std::string> sold_first;
    for (const Json& affix : out.result["qualified_relics"][0]["affixes"])
        sold_first.push_back(affix["cleaned_text"].get<std::string>());
    EXPECT_EQ(sold_first, test::affix_entries({RAIDER_SKILL_HIT_BOOSTS, DEXTERITY_1}));
}

// Curses sit under the blessings of their slots. A blacklisted curse sells
// even a relic with two wanted affixes; a curse that is not blacklisted costs
// nothing; and a blessing that starts with a curse's first word counts as one.
TEST(CleanRunEndToEnd, DeepNightSellWeighsCursesUnderTheirBlessings) {
    const Json scenario =
        free_relics("deepnight",
                    {
                        // 1 kept: two wanted blessings, neither curse banned
                        Json::array({test::with_curse(ARCANE_2, LOWER_FLASK_RECOVERY),
                                     test::with_curse(LESS_FP_COST_2, CONTINUOUS_HP_LOSS)}),
                        // 2 sold: two wanted blessings over a banned curse
                        Json::array({test::with_curse(ARCANE_2, HURT_MORE_AFTER_DODGING),
                                     test::shown_text(DEXTERITY_2)}),
                        // 3 sold: the other banned curse
                        Json::array({test::with_curse(DEXTERITY_2, LOWER_VIGOR),
                                     test::shown_text(ARCANE_2), test::shown_text(LESS_FP_COST_2)}),
                        // 4 sold: one wanted blessing
                        Json::array({test::with_curse(HOLY_ATTACK, LOWER_DAMAGE_NEGATION),
                                     test::shown_text(ARCANE_2)}),
                        // 5 kept: a Deep of Night tier beside two wanted blessings
                        Json::array({test::shown_text(PHYSICAL_ATTACK_3),
                                     test::with_curse(DEXTERITY_2, LOWER_FLASK_RECOVERY),
                                     test::shown_text(LESS_FP_COST_2)}),
                    });
    const Json presets =
        test::presets_file({}, test::affix_entries({ARCANE_2, DEXTERITY_2, LESS_FP_COST_2}),
                           test::affix_entries({LOWER_VIGOR, HURT_MORE_AFTER_DODGING}));
    CleanRun run(1600, 900, scenario, presets);
    ASSERT_EQ(run.error(), "");
    const RunOutput out = run.run({"--mode", "deepnight", "--cleaning", "sell", "--max", "0"});
    ASSERT_EQ(out.exit_code, 0) << out.text;
    EXPECT_EQ(ids_of(run.sim().journal(), "sold"), (std::set<int>{2, 3, 4})) << out.text;
    EXPECT_EQ(out.result["stats"]["qualified"], 2);
    EXPECT_EQ(out.result["stats"]["sold"], 3);
    EXPECT_FALSE(out.contains("存疑")) << "every line of these relics is the game's own";

    // The sold relics' records sign each curse, and only the curses, negative.
    ASSERT_EQ(out.result["qualified_relics"].size(), 3u) << out.text;
    std::map<std::string, bool> signs;
    for (const Json& relic : out.result["qualified_relics"]) {
        for (const Json& affix : relic["affixes"])
            signs[affix["cleaned_text"].get<std::string>()] = affix["is_positive"].get<bool>();
    }
    std::map<std::string, bool> expected;
    for (const std::int64_t id : {ARCANE_2, DEXTERITY_2, LESS_FP_COST_2, HOLY_ATTACK})
        expected[test::affix_entry(id)] = true;
    for (const std::int64_t id : {HURT_MORE_AFTER_DODGING, LOWER_VIGOR, LOWER_DAMAGE_NEGATION})
        expected[test::affix_entry(id)] = false;
    EXPECT_EQ(signs, expected);
    EXPECT_TRUE(out.contains("不合格遗物 (blacklist_match)"));
}

}  // namespace
}  // namespace tessera
