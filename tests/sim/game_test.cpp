// The simulated game's reactions to the keys and clicks the bot sends, and
// its scenario and save files.
#include "game.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "journal.h"
#include "layout.h"
#include "paint.h"
#include "sim_window.h"
#include "support/game_text.h"

namespace tessera::sim {
namespace {

using tessera::test::affix_entry;
using tessera::test::shown_text;

class GameTest : public ::testing::Test {
  protected:
    // Timers (loading, animation) wait in `tasks_` until the test runs them.
    Game& start(const std::string& json) {
        ScenarioResult parsed =
            parse_scenario(json, dir_.path().toStdString(), TESSERA_SIM_DATA_DIR);
        EXPECT_EQ(parsed.error, "");
        game_ = std::make_unique<Game>(
            parsed.scenario,
            [this](int, std::function<void()> task) { tasks_.push_back(std::move(task)); },
            [this](Json event) { events_.push_back(std::move(event)); });
        return *game_;
    }
    void keys(std::initializer_list<const char*> names) {
        for (const char* k : names)
            game_->key(k);
    }
    void run_timers() {
        auto tasks = std::move(tasks_);
        tasks_.clear();
        for (auto& t : tasks)
            t();
    }
    std::vector<std::string> event_types(const std::string& only = "") const {
        std::vector<std::string> out;
        for (const Json& e : events_) {
            const std::string type = e["type"];
            if (only.empty() || type == only)
                out.push_back(type + ":" + e.value("relic", Json(0)).dump());
        }
        return out;
    }
    int count(const std::string& type) const {
        int n = 0;
        for (const Json& e : events_)
            n += e["type"] == type;
        return n;
    }
    std::string states() const {
        std::string out;
        for (const Relic& r : game_->relics())
            out += r.state() + (r.marked ? "*" : "") + " ";
        return out;
    }

    QTemporaryDir dir_;
    std::unique_ptr<Game> game_;
    std::vector<std::function<void()>> tasks_;
    std::vector<Json> events_;
};

constexpr const char* SIX_RELICS = R"({
    "currency": 1000, "sale_refund": 100, "relics": [
    {"state": "Light"}, {"state": "F"}, {"state": "E"}, {"state": "FE"}, {"state": "O"},
    {"state": "Light"}]})";

TEST_F(GameTest, SellTabMarksOnlyFreeRelicsAndSellsThemTogether) {
    Game& g = start(SIX_RELICS);
    g.key("f");  // free: marked, the cursor moves on by itself
    EXPECT_EQ(g.ritual().cursor, 1);
    g.key("f");  // favourited: nothing
    EXPECT_EQ(g.ritual().cursor, 1);
    keys({"2", "f"});  // unfavourite, then it can be marked
    EXPECT_EQ(g.ritual().cursor, 2);
    keys({"f", "right", "f", "right", "2", "f", "right"});  // E, FE and O refuse
    EXPECT_EQ(states(), "Light* Light* E FE O Light ");
    EXPECT_EQ(g.ritual().cursor, 5);
    g.key("f");  // the last relic: marked, nowhere to move
    EXPECT_EQ(g.ritual().cursor, 5);
    EXPECT_EQ(g.marked_count(), 3);
    EXPECT_EQ(event_types("unfavorited"), std::vector<std::string>{"unfavorited:2"});
    EXPECT_EQ(event_types("favorited"), std::vector<std::string>{});

    g.key("3");
    ASSERT_EQ(g.overlay(), Overlay::SellConfirm);
    g.key("f");
    EXPECT_EQ(g.overlay(), Overlay::None);
    EXPECT_EQ(states(), "E FE O ");
    EXPECT_EQ(g.currency(), 1300);
    EXPECT_EQ(event_types("sold"), (std::vector<std::string>{"sold:1", "sold:2", "sold:6"}));
    EXPECT_EQ(g.ritual().visible.size(), 3u);
    EXPECT_EQ(g.snapshot()["relic_count"], 3);
}

TEST_F(GameTest, MarkingNeedsTheSellTabAndSaleNeedsMarks) {
    Game& g =
        start(R"({"sell_tab_presses": 2, "relics": [{"state": "Light"}, {"state": "Light"}]})");
    keys({"f", "3"});
    EXPECT_EQ(g.marked_count(), 0);
    EXPECT_EQ(g.overlay(), Overlay::None);
    g.key("f2");
    EXPECT_EQ(g.snapshot()["tab"], "装备");
    g.key("f2");
    EXPECT_EQ(g.snapshot()["tab"], "卖出");
    g.key("3");  // nothing marked: no confirmation
    EXPECT_EQ(g.overlay(), Overlay::None);
    keys({"f", "f"});
    EXPECT_EQ(g.marked_count(), 2);
    keys({"left", "f"});  // "f" on a marked relic takes the mark back
    EXPECT_EQ(g.marked_count(), 1);
    EXPECT_EQ(count("unmarked"), 1);
}

TEST_F(GameTest, FilterDialogTogglesByClickResetsAndAppliesOnQ) {
    Game& g = start(R"({"sort_dialog_first": true, "filter": {"deepnight": true}, "relics": [
        {"mode": "normal"}, {"mode": "deepnight"}, {"mode": "normal"}]})");
    EXPECT_EQ(g.ritual().visible.size(), 1u);
    g.key("4");
    EXPECT_EQ(g.overlay(), Overlay::Sort);
    g.key("f1");
    ASSERT_EQ(g.overlay(), Overlay::Filter);
    EXPECT_TRUE(g.ritual().pending_deepnight);
    g.key("1");
    EXPECT_FALSE(g.ritual().pending_deepnight);
    // The bot clicks the centre of the box, in reference pixels (82, 877).
    g.click(QPointF((NORMAL_CHECKBOX.x1 + NORMAL_CHECKBOX.x2) / 2,
                    (NORMAL_CHECKBOX.y1 + NORMAL_CHECKBOX.y2) / 2));
    EXPECT_TRUE(g.ritual().pending_normal);
    EXPECT_EQ(g.ritual().visible.size(), 1u) << "nothing applies before q";
    g.key("q");
    EXPECT_EQ(g.overlay(), Overlay::None);
    EXPECT_EQ(g.ritual().visible.size(), 2u);
    EXPECT_EQ(g.snapshot()["filter"], Json({{"normal", true}, {"deepnight", false}}));

    // Escape leaves without applying; both ticked shows everything.
    keys({"4", "f1"});
    g.click(QPointF(82, 927));
    g.key("escape");
    EXPECT_EQ(g.ritual().visible.size(), 2u);
    keys({"4", "f1"});
    g.click(QPointF(82, 927));
    g.key("q");
    EXPECT_EQ(g.ritual().visible.size(), 3u);
}

TEST_F(GameTest, PointerSelectsTheTileUnderIt) {
    Game& g = start(R"({"relics": [{}, {}, {}, {}, {}, {}, {}, {}, {}, {}]})");
    g.pointer(QPointF(FIRST_RELIC_POS.x() + 100, FIRST_RELIC_POS.y() + 100));  // row 1, column 1
    EXPECT_EQ(g.ritual().cursor, 9);
    g.pointer(QPointF(FIRST_RELIC_POS.x() + 300, FIRST_RELIC_POS.y() + 100));  // no relic there
    EXPECT_EQ(g.ritual().cursor, 9);
    g.pointer(FIRST_RELIC_POS);
    EXPECT_EQ(g.ritual().cursor, 0);
}

TEST_F(GameTest, GridScrollsWithTheCursorAndHoverFollowsTheScroll) {
    std::string relics;
    for (int i = 0; i < 50; ++i)
        relics += std::string(i ? "," : "") + "{}";
    Game& g = start(R"({"relics": [)" + relics + "]}");
    for (int i = 0; i < 45; ++i)
        g.key("right");
    EXPECT_EQ(g.ritual().first_row, 1);  // row 5 is the last visible one
    g.pointer(FIRST_RELIC_POS);
    EXPECT_EQ(g.ritual().cursor, 8);
    for (int i = 0; i < 60; ++i)
        g.key("right");
    EXPECT_EQ(g.ritual().cursor, 49);
    for (int i = 0; i < 49; ++i)
        g.key("left");
    EXPECT_EQ(g.ritual().cursor, 0);
    EXPECT_EQ(g.ritual().first_row, 0);
}

constexpr const char* SHOP = R"({
    "start_screen": "merchant", "currency": 10000, "relic_price": 600, "sale_refund": 100,
    "shop_scroll_presses": 3,
    "shop_stock": {"normal": [[7000000], [7000100], [7000200]],
                   "deepnight": [[[6001400, 6800000]]]}})";

TEST_F(GameTest, MerchantSellsTenRelicsFromTheStockAndWalksThem) {
    Game& g = start(SHOP);
    g.pointer(RELIC_PURCHASE_COORDS[0]);
    keys({"up", "up", "f"});  // not yet the relic goods
    EXPECT_EQ(g.overlay(), Overlay::None);
    keys({"up", "f", "f2", "f"});
    ASSERT_EQ(g.overlay(), Overlay::Animation);
    EXPECT_EQ(g.currency(), 4000);
    EXPECT_EQ(count("bought"), 10);
    g.key("f");  // skip the animation
    ASSERT_EQ(g.overlay(), Overlay::Results);
    std::vector<std::string> dealt, cycled;
    for (const Relic& r : g.merchant().bought)
        dealt.push_back(r.affixes[0].lines[0]);
    for (int i = 0; i < 10; ++i)
        cycled.push_back(shown_text(std::vector<std::int64_t>{7000000, 7000100, 7000200}[i % 3]));
    EXPECT_EQ(dealt, cycled);
    for (int i = 0; i < 10; ++i)
        g.key(i % 2 ? "3" : "right");
    EXPECT_EQ(g.overlay(), Overlay::Summary);
    EXPECT_EQ(count("kept"), 5);
    EXPECT_EQ(count("sold"), 5);
    EXPECT_EQ(g.currency(), 4500);
    EXPECT_EQ(g.relics().size(), 5u);
    run_timers();  // a late animation timer must not reopen anything
    EXPECT_EQ(g.overlay(), Overlay::Summary);

    g.key("f");  // back to the goods, the pointer still on the same good
    EXPECT_EQ(g.overlay(), Overlay::None);
    keys({"f", "f2", "f"});  // 6000 needed, 4500 there
    EXPECT_EQ(g.overlay(), Overlay::Purchase);
    EXPECT_EQ(count("purchase_refused"), 1);
    EXPECT_EQ(g.currency(), 4500);
}

TEST_F(GameTest, DeepNightGoodsAndTheAnimationEndsByItself) {
    Game& g = start(SHOP);
    keys({"up", "up", "up"});
    g.pointer(RELIC_PURCHASE_COORDS[3]);  // old deep-night goods
    keys({"f", "f"});                     // one relic
    ASSERT_EQ(g.overlay(), Overlay::Animation);
    run_timers();
    ASSERT_EQ(g.overlay(), Overlay::Results);
    EXPECT_EQ(g.merchant().bought[0].mode, "deepnight");
    EXPECT_EQ(g.merchant().bought[0].affixes[0].lines[1], shown_text(6800000));
    g.key("right");
    EXPECT_EQ(g.overlay(), Overlay::Summary);
}

TEST_F(GameTest, QuitToTitleWritesTheSaveAndLoadingReadsWhatIsOnDisk) {
    Game& g = start(std::string(R"({"start_screen": "world", "currency": 777, "loading_ms": 10,
        "save_file": "Nightreign/NR0000.sl2", "relics": [{"state": "E", "affixes": [7000002]}]})"));
    const std::string save = dir_.path().toStdString() + "/Nightreign/NR0000.sl2";
    // Into the merchant from the world, then the bot's quit sequence.
    g.key("m");
    g.pointer(MERCHANT_MENU_COORD);
    g.key("f");
    ASSERT_EQ(g.screen(), Screen::Merchant);
    keys({"q", "escape", "f1", "up", "f", "f", "left", "f"});
    ASSERT_EQ(g.screen(), Screen::Title);
    ASSERT_EQ(count("save_written"), 1);
    std::ifstream in(save);
    const Json written = Json::parse(in);
    EXPECT_EQ(written["currency"], 777);
    EXPECT_EQ(written["relics"][0]["state"], "E");
    EXPECT_EQ(written["relics"][0]["affixes"], Json::array({shown_text(7000002)}));

    // The bot restores an older save while the title screen is up.
    Json older = {{"format", "tessera-game-sim-save"}, {"version", 1}, {"currency", 50000}};
    Json restored = {{"state", "Light"}};
    restored["affixes"] = Json::array({shown_text(7000100)});
    older["relics"] = Json::array({restored, {{"state", "O"}}});
    std::ofstream(save) << older.dump();
    g.key("f");
    EXPECT_EQ(g.screen(), Screen::Loading);
    g.key("f");  // ignored while loading
    run_timers();
    EXPECT_EQ(g.screen(), Screen::World);
    EXPECT_EQ(g.currency(), 50000);
    EXPECT_EQ(g.relics().size(), 2u);
    EXPECT_EQ(count("save_loaded"), 1);
}

TEST_F(GameTest, AWrongAnswerKeepsTheGameAndABrokenSaveStaysOnTheTitle) {
    Game& g = start(R"({"start_screen": "world", "save_file": "NR0000.sl2", "loading_ms": 0})");
    keys({"escape", "f1", "up", "f", "f", "f"});  // "否" is preselected: back to the page
    EXPECT_EQ(g.screen(), Screen::Pause);
    EXPECT_EQ(g.overlay(), Overlay::QuitPage);
    EXPECT_EQ(count("save_written"), 0);

    keys({"f", "left", "f"});
    ASSERT_EQ(g.screen(), Screen::Title);
    std::ofstream(dir_.path().toStdString() + "/NR0000.sl2") << "not a save";
    g.key("f");
    run_timers();
    EXPECT_EQ(g.screen(), Screen::Title);
    EXPECT_EQ(g.message(), "存档读取失败");
    EXPECT_EQ(count("save_load_failed"), 1);
}

TEST(Scenario, RejectsBadInputWithAClearMessage) {
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {"{", "不是有效的 JSON"},
        {"[]", "顶层必须是对象"},
        {R"({"relic": []})", "未知的键 \"relic\""},
        {R"({"relics": [{"state": "Light", "colour": "red"}]})",
         "未知的键 \"colour\"（位于 relics[0]）"},
        {R"({"relics": [{"state": "Dark"}]})", "relics[0].state"},
        {R"({"relics": [{"mode": "deep"}]})", "relics[0].mode"},
        {R"({"relics": [{"affixes": ["a", "b", "c", "d"]}]})", "最多三个词条槽"},
        {R"({"relics": [{"affixes": [["a", "b", "c"]]}]})", "relics[0].affixes[0]"},
        {R"({"relics": [{"affixes": [[1.5]]}]})", "relics[0].affixes[0][0] 必须是文本或效果 ID"},
        // Effect IDs: one the data lacks, a curse on a slot's first line and
        // none under it, and a curse under an effect that fills both lines.
        {R"({"relics": [{"affixes": [7000002, 1]}]})",
         "relics[0].affixes[1] 的效果 ID 1 不在效果表 " TESSERA_SIM_DATA_DIR
         "/relic_effects.tsv 中"},
        {R"({"relics": [{"affixes": [6800000]}]})",
         "relics[0].affixes[0] 的效果 ID 6800000 是诅咒，只能写在词条槽的第二行"},
        {R"({"relics": [{"affixes": [[6001400, 7000002]]}]})",
         "relics[0].affixes[0][1] 的效果 ID 7000002 不是诅咒"},
        {R"({"relics": [{"affixes": [[7032900, 6800000]]}]})",
         "relics[0].affixes[0] 的第一行已占满两行，下面放不下第二行"},
        {R"({"shop_stock": {"deepnight": [[[6001400, 6800000]], [2]]}})",
         "shop_stock.deepnight[1][0] 的效果 ID 2 不在效果表"},
        {R"({"client_size": [1920]})", "client_size"},
        {R"({"start_screen": "shop"})", "start_screen"},
        {R"({"filter": {"normal": 1}})", "filter.normal"},
        {R"({"shop_stock": {"normal": [["a"]], "rare": []}})",
         "未知的键 \"rare\"（位于 shop_stock）"},
        {R"({"shop_scroll_presses": 0})", "shop_scroll_presses"},
        {R"({"currency": -5})", "currency"},
        {R"({"save_file": "${TESSERA_SIM_UNSET_VARIABLE}/NR0000.sl2"})",
         "TESSERA_SIM_UNSET_VARIABLE"},
        {R"({"icon_cup": ""})", "icon_cup 必须是非空文本"},
        {R"({"icon_bookmark": 3})", "icon_bookmark 必须是非空文本"},
        {R"({"template_relic": "no_such_picture.png"})",
         "template_relic 指向的图片不存在: /tmp/no_such_picture.png"},
    };
    for (const auto& c : cases) {
        const ScenarioResult r = parse_scenario(c.json, "/tmp", TESSERA_SIM_DATA_DIR);
        EXPECT_NE(r.error.find(c.message), std::string::npos) << c.json << " gave: " << r.error;
    }
}

TEST(Scenario, ReadsEveryKeyAndResolvesTheSaveFile) {
    const ScenarioResult r = parse_scenario(R"({
        "client_size": [1280, 720], "start_screen": "title", "font": "Noto Serif CJK SC",
        "input_latency_ms": 0, "loading_ms": 200, "currency": 5, "relic_price": 7,
        "sale_refund": 1, "sell_tab_presses": 3, "sort_dialog_first": true,
        "filter": {"normal": true, "deepnight": false},
        "relics": [{"name": "燃烧的遗物", "mode": "deepnight", "state": "FE",
                    "affixes": [7000002]}],
        "shop_stock": {"deepnight": [[6001400]]}, "shop_scroll_presses": 9,
        "save_file": "sub/../NR0000.sl2", "game_version": "1.03"})",
                                            "/home/u/scenarios", TESSERA_SIM_DATA_DIR);
    ASSERT_EQ(r.error, "");
    const Scenario& s = r.scenario;
    EXPECT_EQ(s.client_size, QSize(1280, 720));
    EXPECT_EQ(s.save_file, "/home/u/scenarios/NR0000.sl2");
    ASSERT_EQ(s.relics.size(), 1u);
    EXPECT_EQ(s.relics[0].state(), "FE");
    EXPECT_EQ(s.stock_deepnight.size(), 1u);
    EXPECT_TRUE(s.sort_dialog_first);
    EXPECT_EQ(s.sell_tab_presses, 3);

    // Pictures are found relative to the scenario's folder; whether they
    // decode is found out when they are loaded for painting.
    QTemporaryDir pictures_dir;
    const std::string dir = pictures_dir.path().toStdString();
    std::ofstream(dir + "/cup.png") << "not a picture";
    const ScenarioResult pictures =
        parse_scenario(R"({"icon_cup": "cup.png"})", dir, TESSERA_SIM_DATA_DIR);
    EXPECT_EQ(pictures.error, "");
    EXPECT_EQ(pictures.scenario.pictures.cup, dir + "/cup.png");
    EXPECT_EQ(pictures.scenario.pictures.bookmark, "") << "the data directory's";
    EXPECT_EQ(
        Assets().load(QString::fromStdString(dir), "Noto Sans CJK SC", pictures.scenario.pictures),
        "场景的 icon_cup 图片无法读取: " + dir + "/cup.png");

    qputenv("TESSERA_SIM_TEST_APPDATA", "/appdata");
    const ScenarioResult expanded =
        parse_scenario(R"({"save_file": "${TESSERA_SIM_TEST_APPDATA}/Nightreign/7656/NR0000.sl2"})",
                       "/x", TESSERA_SIM_DATA_DIR);
    EXPECT_EQ(expanded.scenario.save_file, "/appdata/Nightreign/7656/NR0000.sl2");
}

// What the scenario writes as IDs is held, journalled and saved as the
// screen's text; what it writes as text stays as written.
TEST(Scenario, EffectIdsBecomeTheGamesTextAndTextsStayAsWritten) {
    Json scenario = {{"relics", Json::array()}};
    // 7034400 also has a renamed wording, broken over two lines; 6630000 is in
    // the ordinary and the deep-night lists alike.
    scenario["relics"].push_back(
        {{"mode", "deepnight"},
         {"affixes", Json::array({7034400, Json::array({6001400, 6800000}), 7032900})}});
    scenario["relics"].push_back(
        {{"affixes",
          Json::array({shown_text(7000002), Json::array({shown_text(7001402), "※z"})})}});
    scenario["shop_stock"] = {{"normal", Json::array({Json::array({6630000})})}};
    const ScenarioResult r = parse_scenario(scenario.dump(), "/tmp", TESSERA_SIM_DATA_DIR);
    ASSERT_EQ(r.error, "");
    const Relic& by_id = r.scenario.relics[0];
    ASSERT_EQ(by_id.affixes.size(), 3u);
    EXPECT_EQ(by_id.affixes[0].lines, std::vector<std::string>{shown_text(7034400)});
    EXPECT_EQ(by_id.affixes[0].lines[0].find('\n'), std::string::npos) << "the renamed wording";
    EXPECT_EQ(by_id.affixes[1].lines,
              (std::vector<std::string>{shown_text(6001400), shown_text(6800000)}));
    EXPECT_NE(by_id.affixes[2].lines[0].find('\n'), std::string::npos) << "the game's break";
    EXPECT_EQ(
        relic_to_json(by_id)["affixes"],
        Json::array({shown_text(7034400), Json::array({shown_text(6001400), shown_text(6800000)}),
                     shown_text(7032900)}));
    EXPECT_EQ(relic_to_json(r.scenario.relics[1])["affixes"], scenario["relics"][1]["affixes"]);
    ASSERT_EQ(r.scenario.stock_normal.size(), 1u);
    EXPECT_EQ(r.scenario.stock_normal[0][0].lines, std::vector<std::string>{shown_text(6630000)});
}

// The effect table is read only for an ID, so a scenario of texts needs none.
TEST(Scenario, AnEffectIdNeedsAReadableEffectTable) {
    QTemporaryDir empty, broken;
    std::ofstream(broken.filePath("relic_effects.tsv").toStdString())
        << "id\tlist\ttext\n7000002\tnormal\n";
    const struct {
        std::string dir;
        std::string message;
    } cases[] = {
        {empty.path().toStdString(), "relics[0].affixes[0] 是效果 ID，但无法读取效果表 " +
                                         empty.path().toStdString() + "/relic_effects.tsv"},
        {broken.path().toStdString(), "relics[0].affixes[0] 是效果 ID，但效果表 " +
                                          broken.path().toStdString() +
                                          "/relic_effects.tsv 第 2 行格式不对"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(parse_scenario(R"({"relics": [{"affixes": [7000002]}]})", "/tmp", c.dir).error,
                  c.message);
        EXPECT_EQ(parse_scenario(R"({"relics": [{"affixes": ["a"]}]})", "/tmp", c.dir).error, "");
    }
}

// The program's check reads IDs from the table of its data directory.
TEST(Scenario, TheCheckRefusesWhatTheEffectTableLacks) {
    QTemporaryDir dir;
    auto check = [&](const std::string& affixes, const QStringList& extra) {
        const QString file = dir.filePath("scenario.json");
        std::ofstream(file.toStdString()) << R"({"relics": [{"affixes": )" + affixes + "}]}";
        QProcess sim;
        sim.start(TESSERA_SIM_PATH, QStringList{"--check", "--scenario", file} + extra);
        EXPECT_TRUE(sim.waitForFinished(30000));
        return std::make_pair(
            sim.exitCode(),
            (sim.readAllStandardOutput() + sim.readAllStandardError()).toStdString());
    };
    const std::string prefix = "[错误] 场景文件 " + dir.filePath("scenario.json").toStdString();
    const struct {
        std::string affixes;
        QStringList extra;
        int exit_code;
        std::string output;
    } cases[] = {
        {"[[6001400, 6800000], 7032900]", {}, 0, "[信息] 场景有效"},
        {"[7000002, 3]", {}, 2, prefix + ": relics[0].affixes[1] 的效果 ID 3 不在效果表"},
        {"[[7010900, 6800000]]", {}, 2, prefix + ": relics[0].affixes[0] 的第一行已占满两行"},
        {"[7000002]",
         {"--data-dir", dir.path()},
         2,
         prefix + ": relics[0].affixes[0] 是效果 ID，但无法读取效果表"},
    };
    for (const auto& c : cases) {
        const auto [exit_code, output] = check(c.affixes, c.extra);
        EXPECT_EQ(exit_code, c.exit_code) << c.affixes << ": " << output;
        EXPECT_NE(output.find(c.output), std::string::npos) << c.affixes << ": " << output;
    }
}

TEST(Journal, WritesStateAndStampedEventsAndSurvivesAnUnwritablePath) {
    QTemporaryDir dir;
    const std::string path = dir.filePath("j/journal.json").toStdString();
    Journal journal(path, [] { return Json{{"screen", "ritual"}}; });
    journal.record({{"type", "key"}, {"key", "f"}});
    journal.flush();
    std::ifstream in(path);
    const Json written = Json::parse(in);
    EXPECT_EQ(written["screen"], "ritual");
    ASSERT_EQ(written["events"].size(), 1u);
    EXPECT_EQ(written["events"][0]["key"], "f");
    EXPECT_TRUE(written["events"][0].contains("t_ms"));
    EXPECT_TRUE(written["events"][0].contains("time"));

    std::ofstream(dir.filePath("file").toStdString()) << "x";
    Journal blocked(dir.filePath("file/journal.json").toStdString(), nullptr);
    blocked.record({{"type", "key"}});
    blocked.flush();
    EXPECT_NE(blocked.error(), "");
}

TEST(SimWindow, QtKeysGetTheBotsKeyNames) {
    const struct {
        int key;
        const char* name;
    } cases[] = {{Qt::Key_Right, "right"},   {Qt::Key_Left, "left"}, {Qt::Key_Up, "up"},
                 {Qt::Key_Escape, "escape"}, {Qt::Key_F, "f"},       {Qt::Key_M, "m"},
                 {Qt::Key_Q, "q"},           {Qt::Key_1, "1"},       {Qt::Key_4, "4"},
                 {Qt::Key_F1, "f1"},         {Qt::Key_F2, "f2"},     {Qt::Key_Shift, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(SimWindow::key_name(c.key, ""), c.name) << c.key;
}

TEST(Scenario, ShippedScenariosAreValid) {
    qputenv("APPDATA", "/appdata");  // the shop demo keeps its save where the bot looks
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(TESSERA_SIM_SCENARIO_DIR)) {
        if (entry.path().extension() != ".json" || entry.path().stem() == "demo_presets")
            continue;
        ++seen;
        EXPECT_EQ(load_scenario(entry.path().string(), TESSERA_SIM_DATA_DIR).error, "")
            << entry.path();
    }
    EXPECT_GE(seen, 2);
}

Json shipped(const std::string& name) {
    std::ifstream in(std::string(TESSERA_SIM_SCENARIO_DIR) + "/" + name);
    return Json::parse(in);
}

std::set<std::string> vocabulary(const std::string& file) {
    std::set<std::string> entries;
    std::ifstream in(std::string(TESSERA_SIM_DATA_DIR) + "/" + file);
    for (std::string line; std::getline(in, line);)
        entries.insert(line);
    return entries;
}

// The demo shows the game's own words: its scenarios hold effect IDs alone,
// its presets vocabulary entries, and those pick out the relics the README
// names (the shop keeps the third and sixth of every seven it deals).
TEST(Scenario, TheDemoHoldsEffectIdsAndItsPresetsPickItsRelics) {
    const Json presets = shipped("demo_presets.json");
    const Json& wanted = presets["normal_general"]["affixes"];
    const Json& banned = presets["deepnight_blacklist"]["affixes"];
    ASSERT_FALSE(wanted.empty());
    ASSERT_FALSE(banned.empty());
    for (const std::string entry : wanted)
        EXPECT_TRUE(vocabulary("normal.txt").count(entry)) << entry;
    for (const std::string entry : banned)
        EXPECT_TRUE(vocabulary("deepnight_neg.txt").count(entry)) << entry;

    // Entries of the slots' first lines and of the curses under them.
    auto entries = [](const Json& affixes, bool curses) {
        std::set<std::string> out;
        for (const Json& slot : affixes) {
            const Json lines = slot.is_array() ? slot : Json::array({slot});
            for (size_t i = 0; i < lines.size(); ++i) {
                EXPECT_TRUE(lines[i].is_number_integer()) << "a written text: " << lines[i];
                if (lines[i].is_number_integer() && (i == 1) == curses)
                    out.insert(affix_entry(lines[i].get<std::int64_t>()));
            }
        }
        return out;
    };
    auto has_all = [](const std::set<std::string>& have, const Json& needed) {
        for (const std::string entry : needed) {
            if (!have.count(entry))
                return false;
        }
        return true;
    };
    std::vector<size_t> kept;
    const Json shop = shipped("shop_demo.json");
    const Json& stock = shop["shop_stock"];
    for (size_t i = 0; i < stock["normal"].size(); ++i) {
        if (has_all(entries(stock["normal"][i], false), wanted))
            kept.push_back(i);
    }
    EXPECT_EQ(kept, (std::vector<size_t>{2, 5}));
    for (const Json& affixes : stock["deepnight"])
        entries(affixes, false);

    int free_wanted = 0, free_banned = 0, two_line = 0;
    const Json repo = shipped("repo_demo.json");
    for (const Json& relic : repo["relics"]) {
        const bool free = relic["state"] == "Light";
        if (relic["mode"] == "normal")
            free_wanted += free && has_all(entries(relic["affixes"], false), wanted);
        for (const std::string& curse : entries(relic["affixes"], true))
            free_banned += free && std::find(banned.begin(), banned.end(), curse) != banned.end();
        for (const Json& slot : relic["affixes"])
            two_line += slot.is_number_integer() &&
                        shown_text(slot.get<std::int64_t>()).find('\n') != std::string::npos;
    }
    EXPECT_GT(free_wanted, 0) << "the cleaning demo keeps a relic";
    EXPECT_GT(free_banned, 0) << "the blacklist refuses a free deep-night relic";
    EXPECT_GT(two_line, 0) << "an effect over two lines";
}

}  // namespace
}  // namespace tessera::sim
