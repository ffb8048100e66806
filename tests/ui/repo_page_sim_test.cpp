// The repository page itself against the game simulator: the real X11 back
// end and OCR engine drive the simulator on a throwaway Xvfb while the page
// runs on Qt's offscreen platform.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <cstdlib>
#include <fstream>
#include <map>

#include "core/ocr_engine/ocr_engine.h"
#include "core/preset_manager/preset_manager.h"
#include "core/relic_records/relic_record_file.h"
#include "core/utils/log_file.h"
#include "support/game_sim_session.h"
#include "support/game_text.h"
#include "support/temp_roots.h"
#include "support/tessera_run_session.h"
#include "support/xvfb_session.h"
#include "ui/components/log_manager.h"
#include "ui/components/logger_widget.h"
#include "ui/components/run_status_strip.h"
#include "ui/pages/page_repo.h"

namespace tessera {
namespace {

using namespace test::effect;
using test::scenario_relic;
using test::shown_texts;

class RepoPageSimTest : public test::TempRootsTest {
  protected:
    // One general preset for normal relics (PHYSICAL_ATTACK_2 and VIGOR_3), and
    // the simulator at 1280 x 720 on the ritual screen, filtered to normal
    // relics, with `relics` as its inventory.
    void start_game(const Json& relics) {
        std::filesystem::create_directories(data_file("presets.json").parent_path());
        std::ofstream(data_file("presets.json"))
            << test::presets_file(test::affix_entries({PHYSICAL_ATTACK_2, VIGOR_3}), {}, {}).dump();
        const Json scenario = {{"client_size", {1280, 720}},
                               {"start_screen", "ritual"},
                               {"filter", {{"normal", true}, {"deepnight", false}}},
                               {"relics", relics}};
        ASSERT_TRUE(sim_.start(scenario.dump())) << sim_.error();
        setenv("DISPLAY", x_.display().c_str(), 1);
    }

    void TearDown() override {
        platform::close_log_file();
        TempRootsTest::TearDown();
    }

    test::XvfbSession x_{1440, 900};
    test::GameSimSession sim_{x_};
};

// Answers the preview's list as a player would: unticks one relic to sell
// and starts the run from the list.
class PreviewingRepoPage : public RepoPage {
  public:
    using RepoPage::RepoPage;
    std::vector<PreviewEntry> shown;
    int untick_place = 0;

  protected:
    std::optional<std::vector<KeptRelic>> _review_preview(
        std::vector<PreviewEntry> entries) override {
        for (PreviewEntry& entry : entries) {
            if (entry.place == untick_place)
                entry.ticked = false;
        }
        shown = entries;
        return kept_relics(entries);
    }
};

TEST_F(RepoPageSimTest, ARunFromTheWindowSellsLogsInBothViewsAndFillsTheDashboard) {
    ASSERT_NO_FATAL_FAILURE(start_game({
        scenario_relic("Light", shown_texts({PHYSICAL_ATTACK_2, VIGOR_3})),
        scenario_relic("Light", shown_texts({DEXTERITY_1, FAITH_1})),
        scenario_relic("F", shown_texts({INTELLIGENCE_2, FAITH_2})),
        scenario_relic("E", shown_texts({STRENGTH_1, ENDURANCE_1})),
    }));

    LogManager hub;
    LoggerWidget shop_view;  // stands in for the shop page's view
    hub.subscribe(&shop_view);
    PresetManager presets;
    const std::unique_ptr<platform::Desktop> desktop = platform::create_native_desktop();
    RepoPage page(&hub, &presets, desktop.get());
    EXPECT_EQ(page.start_button()->text(), "初始化OCR...");
    EXPECT_FALSE(page.start_button()->isEnabled());
    page.set_ocr_engine(&OCREngine::instance());
    ASSERT_TRUE(page.start_button()->isEnabled());
    EXPECT_EQ(page.start_button()->text(), "开始清理");

    QSignalSpy finished(&page, &RepoPage::run_finished);
    page.start_button()->click();
    EXPECT_FALSE(page.start_button()->isEnabled());
    EXPECT_TRUE(page.stop_button()->isEnabled());
    ASSERT_TRUE(finished.wait(120000));

    for (const LoggerWidget* view : {page.log_view(), &shop_view}) {
        const QString text = view->toPlainText();
        EXPECT_TRUE(text.contains("开始清理...")) << text.toStdString();
        EXPECT_TRUE(text.contains("] 清理已完成")) << text.toStdString();
        EXPECT_FALSE(text.contains("OCR 引擎异步加载完成")) << "the start clears every view";
    }
    EXPECT_EQ(page.stat_label("total_detected")->text(), "4");
    EXPECT_EQ(page.stat_label("qualified")->text(), "1");
    EXPECT_EQ(page.stat_label("unqualified")->text(), "1");
    EXPECT_EQ(page.stat_label("skipped")->text(), "2");
    // The count read from the screen is the whole the strip measures against.
    EXPECT_EQ(page.status_strip()->state_text(), "已结束：完成");
    EXPECT_EQ(page.status_strip()->progress_text(), "遗物 4 / 4");
    EXPECT_TRUE(page.start_button()->isEnabled());
    EXPECT_FALSE(page.stop_button()->isEnabled());

    const auto sold = read_relic_records(data_file("repo_sold_relics.json").string());
    ASSERT_EQ(sold.records.size(), 1u) << sold.error;
    EXPECT_EQ(sold.records[0].index, 2);
    EXPECT_FALSE(sold.records[0].timestamp.empty());
    EXPECT_EQ(test::GameSimSession::count(sim_.journal(), "sold"), 1);
}

// The page shows its run's lines, which the run has put in the log file
// itself; the page's own lines go there too. Each line once.
TEST_F(RepoPageSimTest, ThePageAndItsRunFillTheLogFileEachLineOnce) {
    ASSERT_NO_FATAL_FAILURE(start_game(
        Json::array({scenario_relic("Light", shown_texts({PHYSICAL_ATTACK_2, VIGOR_3}))})));
    start_log_file();
    LogManager hub;
    PresetManager presets;
    const std::unique_ptr<platform::Desktop> desktop = platform::create_native_desktop();
    RepoPage page(&hub, &presets, desktop.get());
    page.set_ocr_engine(&OCREngine::instance());
    QSignalSpy finished(&page, &RepoPage::run_finished);
    page.start_button()->click();
    ASSERT_TRUE(finished.wait(120000));
    platform::close_log_file();

    const std::string run_line = "等待3秒，请切换到游戏遗物仪式界面...";
    EXPECT_TRUE(page.log_view()->toPlainText().contains(QString::fromStdString(run_line)));
    std::ifstream in(data_file("logs/tessera.log"));
    std::map<std::string, int> filed;
    for (std::string line; std::getline(in, line);)
        ++filed[line.substr(24)];  // level and message, after the time
    const std::string text = read_text(data_file("logs/tessera.log"));
    EXPECT_EQ(filed["INFO    开始清理..."], 1) << "the page's line\n" << text;
    EXPECT_EQ(filed["INFO    " + run_line], 1) << "the run's line\n" << text;
    EXPECT_EQ(filed["SUCCESS 清理已完成"], 1) << "the page's closing line\n" << text;
}

TEST_F(RepoPageSimTest, APreviewListsTheRelicsAndTheRunFromItKeepsTheUntickedOne) {
    ASSERT_NO_FATAL_FAILURE(start_game({
        scenario_relic("Light", shown_texts({PHYSICAL_ATTACK_2, VIGOR_3})),
        scenario_relic("Light", shown_texts({DEXTERITY_1, FAITH_1})),
        scenario_relic("E", shown_texts({STRENGTH_1, ENDURANCE_1})),
        scenario_relic("Light", shown_texts({INTELLIGENCE_2, FAITH_2})),
    }));

    LogManager hub;
    PresetManager presets;
    const std::unique_ptr<platform::Desktop> desktop = platform::create_native_desktop();
    PreviewingRepoPage page(&hub, &presets, desktop.get());
    EXPECT_FALSE(page.preview_button()->isEnabled()) << "not before the engine";
    page.set_ocr_engine(&OCREngine::instance());
    page.untick_place = 4;

    // The preview ends, its list is answered, and the run from it ends too.
    QSignalSpy finished(&page, &RepoPage::run_finished);
    page.preview_button()->click();
    ASSERT_TRUE(finished.wait(120000));
    ASSERT_EQ(page.shown.size(), 4u) << page.log_view()->toPlainText().toStdString();
    const PreviewGroup expected[] = {PreviewGroup::KEEP, PreviewGroup::SELL, PreviewGroup::SKIP,
                                     PreviewGroup::SELL};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(page.shown[i].place, int(i) + 1);
        EXPECT_EQ(page.shown[i].group, expected[i]) << "relic " << i + 1;
        EXPECT_FALSE(page.shown[i].affix_picture.empty());
    }
    EXPECT_EQ(page.shown[1].reason, "insufficient_matches");
    EXPECT_EQ(test::GameSimSession::count(sim_.journal(), "sold"), 0)
        << "the preview sells nothing";
    if (finished.size() < 2) {
        ASSERT_TRUE(finished.wait(120000));
    }

    const QString log = page.log_view()->toPlainText();
    EXPECT_TRUE(log.contains("清理已完成")) << log.toStdString();
    EXPECT_EQ(test::GameSimSession::count(sim_.journal(), "sold"), 1);
    const auto sold = read_relic_records(data_file("repo_sold_relics.json").string());
    ASSERT_EQ(sold.records.size(), 1u) << sold.error;
    EXPECT_EQ(sold.records[0].index, 2) << "relic 4 was unticked and kept";
}

}  // namespace
}  // namespace tessera
