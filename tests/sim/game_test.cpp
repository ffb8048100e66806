// The simulated game's reactions to the keys and clicks the bot sends, and
// its scenario and save files.
#include "game.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "journal.h"
#include "layout.h"
#include "paint.h"
#include "sim_window.h"

namespace tessera::sim {
namespace {

class GameTest : public ::testing::Test {
  protected:
    // Timers (loading, animation) wait in `tasks_` until the test runs them.
    Game& start(const std::string& json) {
        ScenarioResult parsed = parse_scenario(json, dir_.path().toStdString());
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
    "shop_stock": {"normal": [["A"], ["B"], ["C"]], "deepnight": [[["D", "降低E"]]]}})";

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
    std::string dealt;
    for (const Relic& r : g.merchant().bought)
        dealt += r.affixes[0].lines[0];
    EXPECT_EQ(dealt, "ABCABCABCA");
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
    EXPECT_EQ(g.merchant().bought[0].affixes[0].lines[1], "降低E");
    g.key("right");
    EXPECT_EQ(g.overlay(), Overlay::Summary);
}

TEST_F(GameTest, QuitToTitleWritesTheSaveAndLoadingReadsWhatIsOnDisk) {
    Game& g = start(std::string(R"({"start_screen": "world", "currency": 777, "loading_ms": 10,
        "save_file": "Nightreign/NR0000.sl2", "relics": [{"state": "E", "affixes": ["A"]}]})"));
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

    // The bot restores an older save while the title screen is up.
    std::ofstream(save) << R"({"format": "tessera-game-sim-save", "version": 1, "currency": 50000,
        "relics": [{"state": "Light", "affixes": ["B"]}, {"state": "O"}]})";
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
        const ScenarioResult r = parse_scenario(c.json, "/tmp");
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
                    "affixes": ["x", ["y", "※z"]]}],
        "shop_stock": {"deepnight": [["p"]]}, "shop_scroll_presses": 9,
        "save_file": "sub/../NR0000.sl2", "game_version": "1.03"})",
                                            "/home/u/scenarios");
    ASSERT_EQ(r.error, "");
    const Scenario& s = r.scenario;
    EXPECT_EQ(s.client_size, QSize(1280, 720));
    EXPECT_EQ(s.save_file, "/home/u/scenarios/NR0000.sl2");
    ASSERT_EQ(s.relics.size(), 1u);
    EXPECT_EQ(s.relics[0].state(), "FE");
    EXPECT_EQ(s.relics[0].affixes[1].lines, (std::vector<std::string>{"y", "※z"}));
    EXPECT_EQ(relic_to_json(s.relics[0])["affixes"], Json::parse(R"(["x", ["y", "※z"]])"));
    EXPECT_EQ(s.stock_deepnight.size(), 1u);
    EXPECT_TRUE(s.sort_dialog_first);
    EXPECT_EQ(s.sell_tab_presses, 3);

    // Pictures are found relative to the scenario's folder; whether they
    // decode is found out when they are loaded for painting.
    QTemporaryDir pictures_dir;
    const std::string dir = pictures_dir.path().toStdString();
    std::ofstream(dir + "/cup.png") << "not a picture";
    const ScenarioResult pictures = parse_scenario(R"({"icon_cup": "cup.png"})", dir);
    EXPECT_EQ(pictures.error, "");
    EXPECT_EQ(pictures.scenario.pictures.cup, dir + "/cup.png");
    EXPECT_EQ(pictures.scenario.pictures.bookmark, "") << "the data directory's";
    EXPECT_EQ(
        Assets().load(QString::fromStdString(dir), "Noto Sans CJK SC", pictures.scenario.pictures),
        "场景的 icon_cup 图片无法读取: " + dir + "/cup.png");

    qputenv("TESSERA_SIM_TEST_APPDATA", "/appdata");
    const ScenarioResult expanded = parse_scenario(
        R"({"save_file": "${TESSERA_SIM_TEST_APPDATA}/Nightreign/7656/NR0000.sl2"})", "/x");
    EXPECT_EQ(expanded.scenario.save_file, "/appdata/Nightreign/7656/NR0000.sl2");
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
        EXPECT_EQ(load_scenario(entry.path().string()).error, "") << entry.path();
    }
    EXPECT_GE(seen, 2);
}

}  // namespace
}  // namespace tessera::sim
