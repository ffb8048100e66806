// The Windows release under Wine: the zip scripts/windows/package.sh made,
// unpacked below a folder with a Chinese name and a space, in a Wine prefix
// whose user, profile and APPDATA have one too (support/wine_session.h). The
// app starts and opens every page; tessera-run.exe drives the Windows build of
// the simulator through the Win32 back end, with the known answers of the
// Linux end-to-end runs. The suite shares one prefix; each test unpacks its
// own copy of the release.
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QThread>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>

#include "core/utils/json_file.h"
#include "support/game_sim_session.h"
#include "support/save_fixture.h"
#include "support/tessera_run_session.h"
#include "support/wine_session.h"

namespace fs = std::filesystem;

namespace tessera {
namespace {

using test::ids_of;
using test::RunOutput;
using test::WineSession;
using test::XChildProcess;

const char* STEAM_ID = "76561198000000001";

// Room for the simulator at 1920 x 1080 and the app's window.
WineSession* wine = nullptr;

class WindowsRelease : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { wine = new WineSession(2080, 1160); }
    static void TearDownTestSuite() {
        delete wine;
        wine = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(wine->ok()) << wine->error();
        ASSERT_TRUE(dir_.isValid());
        const fs::path into = fs::path(dir_.path().toStdString()) / "测试 目录" / "遗物 工具";
        fs::create_directories(into);
        QProcess unzip;
        unzip.start("unzip",
                    {"-q", TESSERA_WINDOWS_ZIP, "-d", QString::fromStdString(into.string())});
        ASSERT_TRUE(unzip.waitForFinished(120000) && unzip.exitCode() == 0)
            << unzip.readAllStandardError().toStdString();
        release_ = into / fs::path(TESSERA_WINDOWS_ZIP).stem();
        ASSERT_TRUE(fs::exists(release_ / "tessera-bot.exe")) << release_;
    }

    fs::path data(const std::string& name) const { return release_ / "data" / name; }
    fs::path scratch() const { return dir_.path().toStdString(); }
    QString exe(const char* name) const {
        return WineSession::windows_path(release_ / (std::string(name) + ".exe"));
    }

    QTemporaryDir dir_;
    fs::path release_;
};

bool non_blank(const QImage& image) {
    if (image.isNull())
        return false;
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7) {
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    }
    // A drawn page has text, cards and icons; a blank or one-colour window not.
    return colours.size() > 20;
}

TEST_F(WindowsRelease, TheAppStartsShowsItsWindowAndWritesItsFirstStartFiles) {
    XChildProcess app(*wine);
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(app.start(WineSession::wine(), {exe("tessera-bot")}));
    const auto window = app.wait_for_window("Tessera Bot v2.0.0", 120000);
    ASSERT_TRUE(window) << app.output();
    const qint64 shown_ms = timer.elapsed();
    EXPECT_EQ(window->width, 1200) << "the window's reference size";
    EXPECT_EQ(window->height, 750);
    // The first start shows the notice over the window; both are drawn once
    // the notice is up and the settings file it reads is there.
    ASSERT_TRUE(app.wait_for_window("使用须知", 60000)) << app.output();
    QImage screen;
    for (int i = 0; i < 100 && !non_blank(screen); ++i) {
        QThread::msleep(100);
        screen = wine->grab().copy(window->x, window->y, window->width, window->height);
    }
    EXPECT_TRUE(non_blank(screen)) << "the window is drawn";
    std::cout << "[wine] tessera-bot.exe: window shown " << shown_ms << " ms after the start\n";
    EXPECT_TRUE(fs::exists(data("settings.json")));
    EXPECT_TRUE(fs::exists(data("presets.json")));
}

TEST_F(WindowsRelease, EveryPageOpensAndTheSavePageListsTheAccountsOfAChineseSteamFolder) {
    const fs::path steam = scratch() / "游戏 平台" / "Steam";
    fs::create_directories(steam / "config");
    std::ofstream(steam / "config" / "loginusers.vdf") << test::login_file(
        {{STEAM_ID,
          {{"AccountName", "tessera"}, {"PersonaName", "褪色者 一号"}, {"MostRecent", "1"}}}});
    fs::create_directories(release_ / "data");
    std::ofstream(data("settings.json"))
        << Json({{"steam_path", WineSession::windows_path(steam).toStdString()}}).dump();

    XChildProcess app(*wine);
    const fs::path tour = scratch() / "页面 巡览";
    ASSERT_TRUE(app.start(WineSession::wine(),
                          {exe("tessera-bot"), "--page-tour", WineSession::windows_path(tour)}));
    ASSERT_TRUE(app.wait_for_exit(120000)) << app.output();

    const Result<Json> pages = read_json_file((tour / "pages.json").string());
    ASSERT_TRUE(pages) << pages.error() << app.output();
    for (const char* page : {"RepoPage", "PageShop", "SavePage", "SettingsPage", "AboutPage"}) {
        SCOPED_TRACE(page);
        ASSERT_TRUE(pages->contains(page));
        EXPECT_TRUE(non_blank(QImage(QString::fromStdString((tour / page).string() + ".png"))));
    }
    const Json& save_page = (*pages)["SavePage"];
    EXPECT_NE(
        std::find(save_page.begin(), save_page.end(), "褪色者 一号 (76561198000000001) [最近登录]"),
        save_page.end())
        << save_page.dump();
}

// The simulator under Wine beside an unpacked release, and tessera-run.exe.
class WineRun {
  public:
    WineRun(const fs::path& release, const fs::path& scratch, Json scenario, const Json& presets)
        : release_(release), scratch_(scratch), sim_(*wine) {
        std::ofstream(release / "data" / "presets.json") << presets.dump(2);
        scenario["client_size"] = {1920, 1080};
        scenario["input_latency_ms"] = 30;
        std::ofstream(scratch / "scenario.json") << scenario.dump();
        if (!sim_.start(WineSession::wine(),
                        {WineSession::windows_path(release / "tessera-game-sim.exe"), "--scenario",
                         WineSession::windows_path(scratch / "scenario.json"), "--journal",
                         WineSession::windows_path(scratch / "journal.json")})) {
            error_ = "the simulator did not start";
            return;
        }
        const auto window = sim_.wait_for_window("NIGHTREIGN", 120000);
        if (!window) {
            error_ = "no simulator window: " + sim_.output();
            return;
        }
        sim_.focus(*window);
    }

    const std::string& error() const { return error_; }

    void start(const QStringList& args) {
        QProcess& process = run_.process();
        process.setProcessEnvironment(wine->environment());
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.setChildProcessModifier(test::die_with_parent);
        process.start(WineSession::wine(),
                      QStringList{WineSession::windows_path(release_ / "tessera-run.exe")} << args);
        process.waitForStarted();
    }

    bool wait_for_output(const std::string& line, int timeout_ms = 120000) {
        return run_.wait_for_output(line, timeout_ms);
    }

    RunOutput finish(int timeout_ms = 300000) { return run_.finish(timeout_ms); }

    Json journal() const {
        return read_json_file((scratch_ / "journal.json").string()).value_or(Json::object());
    }

    bool press(const QString& key) const { return wine->run("xdotool", {"key", key}); }

  private:
    fs::path release_;
    fs::path scratch_;
    XChildProcess sim_;
    test::RunProcess run_;
    std::string error_;
};

const Json PRESETS = test::known_presets();

TEST_F(WindowsRelease, CleanSellSellsExactlyTheUnqualifiedFreeRelics) {
    WineRun run(release_, scratch(), test::known_repository(), PRESETS);
    ASSERT_EQ(run.error(), "");
    run.start({"clean", "--mode", "normal", "--cleaning", "sell", "--max", "0"});
    // Relic 1's line to the end of the passes: nine relic to relic steps.
    ASSERT_TRUE(run.wait_for_output("[INFO] [1] 遗物状态")) << run.finish().text;
    QElapsedTimer timer;
    timer.start();
    ASSERT_TRUE(run.wait_for_output("已达到最大检测数量")) << run.finish().text;
    const double per_relic = timer.elapsed() / 1000.0 / 9;
    const RunOutput out = run.finish();
    ASSERT_EQ(out.exit_code, 0) << out.text;
    EXPECT_EQ(ids_of(run.journal(), "sold"), (std::set<int>{2, 5, 10})) << out.text;
    EXPECT_EQ(out.result["stats"], test::known_sell_stats());
    EXPECT_TRUE(out.contains("[INFO] 执行售出操作 (3个遗物)..."));
    std::cout << "[wine] clean sell run: " << per_relic << " s per relic\n";
}

TEST_F(WindowsRelease, FavouriteRunFavouritesQualifiedAndUnfavouritesTheRest) {
    WineRun run(release_, scratch(), test::known_repository(), PRESETS);
    ASSERT_EQ(run.error(), "");
    run.start({"clean", "--mode", "normal", "--cleaning", "favorite", "--max", "10",
               "--allow-favorited"});
    const RunOutput out = run.finish();
    ASSERT_EQ(out.exit_code, 0) << out.text;
    const Json journal = run.journal();
    EXPECT_EQ(ids_of(journal, "favorited"), (std::set<int>{1, 8})) << out.text;
    EXPECT_EQ(ids_of(journal, "unfavorited"), (std::set<int>{3}));
    EXPECT_TRUE(ids_of(journal, "sold").empty());
}

TEST_F(WindowsRelease, TheStopKeyEndsTheRunBeforeAnySale) {
    WineRun run(release_, scratch(), test::known_repository(), PRESETS);
    ASSERT_EQ(run.error(), "");
    run.start({"clean", "--mode", "normal", "--cleaning", "sell", "--max", "0"});
    ASSERT_TRUE(run.wait_for_output("[INFO] 标记售出")) << run.finish().text;
    ASSERT_TRUE(run.press("F12"));
    const RunOutput out = run.finish(60000);
    EXPECT_EQ(out.exit_code, 0) << out.text;
    EXPECT_TRUE(out.contains("[INFO] 清理已停止")) << out.text;
    EXPECT_FALSE(out.contains("执行售出操作"));
    EXPECT_EQ(test::GameSimSession::count(run.journal(), "sale"), 0);
    for (const Json& event : run.journal()["events"])
        EXPECT_NE(QString::fromStdString(event.value("key", "")).toLower(), "f12")
            << "the stop key never reaches the game";
}

// The stock of the Linux save-load run: the first and fourth of every five qualify.
const Json NORMAL_STOCK = test::known_normal_stock();

// The save below the Wine user's APPDATA, named by the simulator through
// ${APPDATA}; Steam's folder has a Chinese name.
TEST_F(WindowsRelease, ShopSaveLoadRerollsWithTheSaveBelowTheUsersAppdata) {
    const fs::path steam = scratch() / "游戏 平台" / "Steam";
    fs::create_directories(steam / "config");
    std::ofstream(steam / "config" / "loginusers.vdf")
        << test::login_file({{STEAM_ID, {{"AccountName", "tessera"}, {"MostRecent", "1"}}}});
    std::ofstream(data("settings.json"))
        << Json({{"steam_path", WineSession::windows_path(steam).toStdString()}}).dump();
    const fs::path save = wine->appdata() / "Nightreign" / STEAM_ID / "NR0000.sl2";

    const Json scenario = {
        {"start_screen", "merchant"},
        {"currency", 12000},
        {"relic_price", 600},
        {"sale_refund", 100},
        {"shop_scroll_presses", 4},
        {"shop_stock", {{"normal", NORMAL_STOCK}}},
        {"save_file", std::string("${APPDATA}\\Nightreign\\") + STEAM_ID + "\\NR0000.sl2"}};
    WineRun run(release_, scratch(), scenario, PRESETS);
    ASSERT_EQ(run.error(), "");
    ASSERT_TRUE(fs::exists(save)) << "the simulator writes its save below APPDATA";
    run.start({"shop", "--mode", "normal", "--version", "new", "--stop-currency", "0",
               "--sl-target", "6"});
    const RunOutput out = run.finish();
    ASSERT_EQ(out.exit_code, 0) << out.text;
    EXPECT_TRUE(out.contains("[SUCCESS] 存档恢复成功")) << out.text;
    EXPECT_TRUE(out.contains("[SUCCESS] 已达到目标合格遗物数量 (8/6)"));
    EXPECT_EQ(out.result["stats"],
              Json({{"total_purchased", 10}, {"qualified", 8}, {"unqualified", 6}, {"sold", 6}}));
    EXPECT_EQ(test::GameSimSession::count(run.journal(), "save_loaded"), 1);
    EXPECT_TRUE(fs::exists(release_ / "data" / "save_backups" / STEAM_ID / "sl_auto_backup.sl2"));
    EXPECT_TRUE(fs::exists(save.string() + ".bak")) << "the save before the restore, kept there";
}

}  // namespace
}  // namespace tessera
