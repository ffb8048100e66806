// The shop page: start checks, the stop-condition fields, the qualified-relic
// cards and their file, and one run against a desktop without a game.
#include "ui/pages/page_shop.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <atomic>
#include <fstream>
#include <thread>

#include "core/ocr_engine/ocr_engine.h"
#include "core/preset_manager/preset_manager.h"
#include "core/relic_records/relic_record_file.h"
#include "desktop/fake_desktop.h"
#include "ocr/fake_pipeline.h"
#include "support/game_text.h"
#include "support/save_fixture.h"
#include "ui/components/logger_widget.h"
#include "ui/components/run_status_strip.h"
#include "ui/pages/shop_thread.h"
#include "ui/widgets/info_bar.h"

namespace tessera {
namespace {

// Effects of data/relic_effects.tsv.
constexpr std::int64_t VIGOR_3 = 7000002;
constexpr std::int64_t ARCANE_2 = 7000701;
constexpr std::int64_t LOWER_VIGOR = 6800000;  // a curse

// A page whose confirmations answer as the test says.
class TestPage : public PageShop {
  public:
    using PageShop::PageShop;
    bool answer = true;
    bool risky_answer = false;
    QStringList risky_questions;

  protected:
    bool _confirm(const QString&, const QString&) override { return answer; }
    bool _confirm_risky(const QString&, const QString& text) override {
        risky_questions << text;
        return risky_answer;
    }
};

class ShopPageTest : public test::SaveStoreTest {
  protected:
    void SetUp() override {
        SaveStoreTest::SetUp();
        presets_ = std::make_unique<PresetManager>();
        // A preset that wants something: a run without one asks first.
        presets_->update_general_preset(RelicMode::NORMAL, {test::affix_entry(VIGOR_3)});
    }

    std::unique_ptr<TestPage> page() {
        return std::make_unique<TestPage>(nullptr, presets_.get(), &desktop_);
    }
    static QStringList info_bars(const QWidget& page) {
        QStringList texts;
        for (const InfoBar* bar : page.findChildren<InfoBar*>())
            texts << bar->title() + "|" + bar->content();
        return texts;
    }
    static QStringList card_texts(const PageShop& page) {
        QStringList cards;
        for (QWidget* card : page.relic_cards()) {
            QStringList lines;
            for (const QLabel* label : card->findChildren<QLabel*>())
                lines << label->text();
            cards << lines.join("/");
        }
        return cards;
    }
    void write_records(const std::string& text) {
        write_text(data_file("shop_qualified_relics.json"), text);
    }

    test::FakeDesktop desktop_;
    std::unique_ptr<PresetManager> presets_;
};

// A kept relic: one effect and a curse.
RelicRecord record(const std::string& time, int index, std::int64_t effect) {
    const std::string text = test::affix_entry(effect);
    const std::string curse = test::affix_entry(LOWER_VIGOR);
    return {time, index, {{text, text, true, false, 1.0}, {curse, curse, false, false, 1.0}}};
}

TEST_F(ShopPageTest, StartRefusesWithoutAnEngine) {
    auto shop = page();
    EXPECT_FALSE(shop->start_button()->isEnabled());
    EXPECT_EQ(shop->start_button()->text(), "初始化OCR...");
    shop->log_view()->log("earlier");
    shop->start_shopping();
    EXPECT_EQ(info_bars(*shop), QStringList{"错误|OCR 引擎未加载，请稍后再试"});
    EXPECT_FALSE(shop->is_running());
    EXPECT_TRUE(shop->log_view()->toPlainText().contains("earlier")) << "the log is kept";
}

TEST_F(ShopPageTest, StopFieldsFollowTheSaveLoadSetting) {
    auto shop = page();
    shop->show();
    EXPECT_TRUE(shop->currency_edit()->isVisible());
    EXPECT_FALSE(shop->target_edit()->isVisible());
    EXPECT_EQ(shop->currency_edit()->text(), "5000");
    EXPECT_EQ(shop->target_edit()->text(), "1");
    Settings settings;
    settings.sl_mode_enabled = true;
    shop->update_settings(settings);
    EXPECT_FALSE(shop->currency_edit()->isVisible());
    EXPECT_TRUE(shop->target_label()->isVisible());
    EXPECT_TRUE(shop->target_edit()->isVisible());
    shop->update_settings(Settings());
    EXPECT_TRUE(shop->currency_label()->isVisible());
}

TEST_F(ShopPageTest, StoredRecordsShowNewestFirstAndClearingAsks) {
    ASSERT_TRUE(
        write_relic_records(data_file("shop_qualified_relics.json").string(),
                            {record("2025-01-01T08:00:00", 1, VIGOR_3), record("", 2, ARCANE_2)}));
    auto shop = page();
    const QString vigor = QString::fromStdString(test::affix_entry(VIGOR_3));
    const QString arcane = QString::fromStdString(test::affix_entry(ARCANE_2));
    const QString curse = QString::fromStdString(test::affix_entry(LOWER_VIGOR));
    EXPECT_EQ(card_texts(*shop), (QStringList{"/• " + arcane + "/• " + curse,
                                              "2025-01-01 08:00:00/• " + vigor + "/• " + curse}));
    const QList<QLabel*> lines = shop->relic_cards()[1]->findChildren<QLabel*>();
    EXPECT_TRUE(lines[1]->styleSheet().contains("#4CAF50"));
    EXPECT_TRUE(lines[2]->styleSheet().contains("#F44336"));

    shop->answer = false;
    shop->clear_records();
    EXPECT_EQ(shop->relic_cards().size(), 2u);
    EXPECT_EQ(read_relic_records(data_file("shop_qualified_relics.json").string()).records.size(), 2u);
    shop->answer = true;
    shop->clear_records();
    EXPECT_TRUE(shop->relic_cards().empty());
    EXPECT_EQ(parse_json_text(read_text(data_file("shop_qualified_relics.json"))).value_or(Json()),
              Json::array());
    EXPECT_EQ(info_bars(*shop), QStringList{"清空成功|合格遗物记录已清空"});
}

// Older records carry no "is_positive": they are shown, as wanted affixes.
TEST_F(ShopPageTest, ARecordWithoutTheSignOfItsAffixesIsShown) {
    const std::string vigor = test::affix_entry(VIGOR_3);
    write_records(
        Json::array({{{"timestamp", "2025-01-01T08:00:00"},
                      {"index", 1},
                      {"affixes", Json::array({{{"text", vigor}, {"cleaned_text", vigor}}})}}})
            .dump());
    auto shop = page();
    EXPECT_EQ(card_texts(*shop),
              QStringList{"2025-01-01 08:00:00/• " + QString::fromStdString(vigor)});
    EXPECT_TRUE(shop->relic_cards()[0]->findChildren<QLabel*>()[1]->styleSheet().contains("#4CAF50"));
}

TEST_F(ShopPageTest, AFileThatIsNoArrayStartsEmptyAndIsLeftAlone) {
    write_records(R"({"timestamp": "x", "index": 1, "affixes": []})");
    auto shop = page();
    EXPECT_TRUE(shop->relic_cards().empty());
    EXPECT_TRUE(shop->qualified_relics().empty());
    EXPECT_EQ(read_text(data_file("shop_qualified_relics.json")),
              R"({"timestamp": "x", "index": 1, "affixes": []})");
}

// No game window: the run ends at the merchant check, the page shows it.
TEST_F(ShopPageTest, ARunWithoutAGameClearsTheDashboardAndEndsWithTheFailedLine) {
    write_records(R"([{"timestamp": "t", "index": 3, "affixes": []}])");
    OCREngine engine(std::make_unique<test::FakePipeline>());
    desktop_.capture_error = "no screen";
    auto shop = page();
    shop->set_ocr_engine(&engine);
    EXPECT_EQ(shop->start_button()->text(), "开始购买");
    ASSERT_TRUE(shop->start_button()->isEnabled());
    QSignalSpy finished(shop.get(), &PageShop::run_finished);
    shop->start_shopping();
    EXPECT_TRUE(shop->relic_cards().empty());
    EXPECT_FALSE(shop->start_button()->isEnabled());
    EXPECT_TRUE(shop->stop_button()->isEnabled());
    shop->start_shopping();
    EXPECT_TRUE(info_bars(*shop).contains("提示|购买正在进行中"));
    ASSERT_TRUE(finished.wait(10000));
    const QString log = shop->log_view()->toPlainText();
    EXPECT_TRUE(log.contains("开始购买遗物...")) << log.toStdString();
    EXPECT_TRUE(log.contains("] 未找到游戏窗口"));
    EXPECT_TRUE(log.contains("] 购买失败: 未找到游戏窗口")) << log.toStdString();
    EXPECT_FALSE(log.contains("购买已完成")) << "a failure is not reported as done";
    EXPECT_TRUE(shop->risky_questions.isEmpty());
    EXPECT_TRUE(shop->start_button()->isEnabled());
    EXPECT_FALSE(shop->stop_button()->isEnabled());
    EXPECT_EQ(shop->stat_label("total_purchased")->text(), "0");
    EXPECT_EQ(read_relic_records(data_file("shop_qualified_relics.json").string()).records.size(),
              1u)
        << "a run without qualified relics leaves the file as it was";
}

// The strip follows a run that the game in the background holds up: running,
// paused, running again once the game is back, then over with the reason
// (the fake game never shows the merchant); and a run stopped while paused.
TEST_F(ShopPageTest, TheStatusStripShowsAPauseWithoutTheLog) {
    using State = RunStatusStrip::State;
    const platform::WindowHandle game = desktop_.add_window("ELDEN RING NIGHTREIGN", 0, 0, 1920, 1080);
    desktop_.active_window = game + 1;  // another window has the keyboard
    std::atomic<bool> game_back{false};
    desktop_.on_wait = [&] {
        if (game_back.load())
            desktop_.active_window = game;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // time passes while paused
    };
    OCREngine engine(std::make_unique<test::FakePipeline>());
    auto shop = page();
    shop->set_ocr_engine(&engine);
    RunStatusStrip* strip = shop->status_strip();
    EXPECT_EQ(strip->state_text(), "等待中");
    QList<State> states;
    QObject::connect(strip, &RunStatusStrip::state_changed, [&](State state) { states << state; });
    QSignalSpy finished(shop.get(), &PageShop::run_finished);

    shop->start_shopping();
    QTRY_COMPARE_WITH_TIMEOUT(strip->state(), State::PAUSED, 10000);
    EXPECT_EQ(strip->state_text(), "已暂停：游戏不在前台");
    EXPECT_TRUE(strip->time_text().startsWith("用时 0:0")) << strip->time_text().toStdString();
    game_back = true;
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(states, (QList<State>{State::RUNNING, State::PAUSED, State::RUNNING, State::ENDED}));
    EXPECT_EQ(strip->state_text(), "已结束：失败（无法进入商人界面）");
    EXPECT_TRUE(strip->progress_bar()->isHidden()) << "no total to measure against";

    states.clear();
    game_back = false;
    desktop_.active_window = game + 1;
    shop->start_shopping();
    QTRY_COMPARE_WITH_TIMEOUT(strip->state(), State::PAUSED, 10000);
    shop->stop_button()->click();
    EXPECT_EQ(strip->state_text(), "正在停止");
    ASSERT_TRUE(finished.wait(10000));
    EXPECT_EQ(states, (QList<State>{State::RUNNING, State::PAUSED, State::STOPPING, State::ENDED}));
    EXPECT_EQ(strip->state_text(), "已结束：已停止");
}

// No preset wants anything: every bought relic would be sold, so the page
// asks first, and "no" (the default) starts nothing.
TEST_F(ShopPageTest, WithoutPresetsTheStartAsksAndNoStartsNothing) {
    presets_->update_general_preset(RelicMode::NORMAL, {});
    OCREngine engine(std::make_unique<test::FakePipeline>());
    auto shop = page();
    shop->set_ocr_engine(&engine);
    shop->start_shopping();
    ASSERT_EQ(shop->risky_questions.size(), 1);
    EXPECT_TRUE(shop->risky_questions[0].contains(
        "当前模式没有任何预设词条，售出模式会卖掉所有未收藏、未装备的遗物"));
    EXPECT_FALSE(shop->is_running());
    EXPECT_TRUE(shop->start_button()->isEnabled());

    shop->risky_answer = true;
    QSignalSpy finished(shop.get(), &PageShop::run_finished);
    shop->start_shopping();
    EXPECT_TRUE(shop->is_running());
    ASSERT_TRUE(finished.wait(10000));
}

// A stop pressed before the run's thread is under way holds: the thread
// arms the run when it is made, not when it starts running.
TEST_F(ShopPageTest, AStopBeforeTheThreadRunsEndsTheRunAsStopped) {
    desktop_.add_window("ELDEN RING NIGHTREIGN", 0, 0, 1920, 1080);
    OCREngine engine(std::make_unique<test::FakePipeline>());
    ShopAutomation shop(*presets_, &engine, Settings(), desktop_);
    ShopThread thread(shop, ShopRunOptions());
    shop.stop();
    thread.start();
    ASSERT_TRUE(thread.wait(10000));
    EXPECT_TRUE(thread.outcome().stopped()) << thread.outcome().reason;
    EXPECT_EQ(desktop_.count("key f"), 0);
    EXPECT_EQ(desktop_.count("key m"), 0);
}

// Save-load mode on: the start makes the reroll backup first, and refuses
// with the store's reason when it cannot.
TEST_F(ShopPageTest, SaveLoadStartMakesTheRerollBackupOrRefuses) {
    OCREngine engine(std::make_unique<test::FakePipeline>());
    desktop_.capture_error = "no screen";
    Settings settings;
    settings.sl_mode_enabled = true;
    settings.steam_path = steam_dir().string();
    const std::filesystem::path backup = backup_file(ALICE, "sl_auto_backup");
    struct Start {
        const char* name;
        bool account;
        bool save;
        QString target;
        QString info_bar;  // empty: the run starts
        QString first_line;
    };
    const std::vector<Start> starts = {
        {"no account", false, false, "3", "错误|未检测到Steam用户，无法使用合格遗物数量停止功能", ""},
        {"no save", true, false, "3", "错误|存档备份失败: 存档文件不存在", ""},
        {"target", true, true, "3", "", "开始购买遗物（目标: 3个合格遗物）..."},
        {"target emptied", true, true, "", "", "开始购买遗物..."},
    };
    for (const Start& start : starts) {
        SCOPED_TRACE(start.name);
        std::filesystem::remove_all(steam_dir());
        std::filesystem::remove_all(backup_folder(ALICE));
        std::filesystem::remove(save_file(ALICE));
        if (start.account)
            write_login_file(test::login_file({{ALICE, {{"AccountName", "alice"}}}}));
        if (start.save)
            write_file(save_file(ALICE), "save");
        auto shop = page();
        shop->set_ocr_engine(&engine);
        shop->update_settings(settings);
        shop->target_edit()->setText(start.target);
        shop->log_view()->log("earlier");
        QSignalSpy finished(shop.get(), &PageShop::run_finished);
        shop->start_shopping();
        if (!start.info_bar.isEmpty()) {
            EXPECT_EQ(info_bars(*shop), QStringList{start.info_bar});
            EXPECT_FALSE(shop->is_running());
            EXPECT_TRUE(shop->log_view()->toPlainText().contains("earlier"));
            continue;
        }
        ASSERT_TRUE(finished.wait(10000));
        EXPECT_TRUE(shop->log_view()->toPlainText().contains(start.first_line));
        EXPECT_EQ(std::filesystem::exists(backup), !start.target.isEmpty());
    }
}

}  // namespace
}  // namespace tessera
