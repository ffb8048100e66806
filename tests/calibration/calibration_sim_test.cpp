// Calibration against the game simulator on a throwaway Xvfb, with a scenario
// that paints icons of its own: the shipped drawings then misread the relic
// states and miss the merchant's relic goods, and the player's cuts fix both.
#include <gtest/gtest.h>

#include <QThread>
#include <cstdlib>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "core/automation/repository_filter.h"
#include "core/calibration/icon_calibrator.h"
#include "core/ocr_engine/ocr_engine.h"
#include "core/preset_manager/preset_manager.h"
#include "core/relic_detector/relic_detector.h"
#include "core/relic_detector/relic_states.h"
#include "core/run/game_session.h"
#include "core/shop_automation/merchant_screen.h"
#include "support/game_sim_session.h"
#include "support/game_text.h"
#include "support/shop_rig.h"
#include "support/temp_roots.h"
#include "support/xvfb_session.h"

namespace tessera {
namespace {

using Json = nlohmann::ordered_json;

// The game's icons as this "game" draws them, on its tile colours: a ring
// for equipped, two bars for favourite, a triangle for the relic goods.
void draw_game_icons(const std::filesystem::path& dir) {
    cv::Mat cup(24, 24, CV_8UC3, cv::Scalar(28, 30, 34));
    cv::circle(cup, {12, 12}, 8, cv::Scalar(230, 220, 60), 3, cv::LINE_AA);
    cv::Mat bookmark(24, 24, CV_8UC3, cv::Scalar(28, 30, 34));
    cv::rectangle(bookmark, {3, 5}, {20, 8}, cv::Scalar(80, 200, 80), cv::FILLED);
    cv::rectangle(bookmark, {3, 15}, {20, 18}, cv::Scalar(80, 200, 80), cv::FILLED);
    cv::Mat goods(80, 80, CV_8UC3, cv::Scalar(26, 32, 38));
    const std::vector<cv::Point> triangle = {{40, 8}, {72, 70}, {8, 70}};
    cv::fillConvexPoly(goods, triangle, cv::Scalar(200, 60, 170), cv::LINE_AA);
    cv::circle(goods, {40, 48}, 10, cv::Scalar(245, 245, 245), cv::FILLED, cv::LINE_AA);
    cv::imwrite((dir / "game_cup.png").string(), cup);
    cv::imwrite((dir / "game_bookmark.png").string(), bookmark);
    cv::imwrite((dir / "game_relic.png").string(), goods);
}

class CalibrationSimTest : public test::TempRootsTest {
  protected:
    void SetUp() override {
        TempRootsTest::SetUp();
        ASSERT_TRUE(x_.ok()) << x_.error();
        // Before the desktop's first use: it connects to this display then.
        setenv("DISPLAY", x_.display().c_str(), 1);
    }

    // Starts the simulator on `scenario` with the game's own icons.
    bool start(Json scenario, int width = 1920, int height = 1080) {
        sim_ = std::make_unique<test::GameSimSession>(x_);
        draw_game_icons(sim_->directory());
        scenario["client_size"] = {width, height};
        scenario["icon_cup"] = "game_cup.png";
        scenario["icon_bookmark"] = "game_bookmark.png";
        scenario["template_relic"] = "game_relic.png";
        if (!sim_->start(scenario.dump()))
            return false;
        // Off the grid: a pointer over a tile selects it, whatever the keys did.
        desktop_->move_pointer(1, 1);
        return true;
    }

    // Sends `key` until the simulator has received it: on a fresh X server
    // the first synthetic key can go missing before it reaches the window.
    void send(const std::string& key) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const int before = test::GameSimSession::count(sim_->journal(), "key");
            ASSERT_TRUE(desktop_->press_key(key));
            if (sim_->wait_for(
                    [&](const Json& j) { return test::GameSimSession::count(j, "key") > before; },
                    1000))
                return;
        }
        FAIL() << key << " never reached the simulator";
    }

    // Sends `key` and waits until the simulator has acted on it.
    void press(const std::string& key, const std::string& journal_key, const Json& value) {
        send(key);
        ASSERT_TRUE(sim_->wait_for([&](const Json& j) {
            return j.contains(journal_key) && j.at(journal_key) == value;
        })) << key
            << " had no effect: " << sim_->journal()["events"].dump();
        QThread::msleep(150);  // the journal is written before the frame is painted
    }

    IconCut shot(CalibratedIcon icon) {
        return IconCalibrator(*desktop_, ocr_text_reader(&OCREngine::instance()), 45)
            .capture(icon, 0);
    }

    // From the first relic (where the cursor stands) rightwards.
    std::vector<std::string> states_of_the_row(const RelicDetector& detector, int count) {
        std::atomic<bool> running{true};
        RunContext run(*desktop_, nullptr, running);
        GameSession session(run);
        session.open();
        std::vector<std::string> states;
        for (int id = 1; id <= count; ++id) {
            if (id > 1)
                press("right", "selected_relic", id);
            const auto frame = session.look();
            states.push_back(frame ? relic_state_code(detector.detect_state(frame->pixels))
                                   : "no frame");
        }
        return states;
    }

    // "up" presses the simulator has received: its goods list does not show
    // in the journal, but it moves one row per press.
    int ups_received() const {
        int n = 0;
        const Json journal = sim_->journal();
        for (const Json& e : journal.value("events", Json::array()))
            n += e.value("type", "") == "key" && e.value("key", "") == "up";
        return n;
    }

    test::XvfbSession x_{2200, 1300};
    std::unique_ptr<test::GameSimSession> sim_;
    std::unique_ptr<platform::Desktop> desktop_ = platform::create_native_desktop();
};

Json relic(const std::string& state) {
    return {{"state", state}, {"affixes", Json::array({test::shown_text(7000302)})}};
}

Json ritual() {
    return {{"start_screen", "ritual"},
            {"relics", {relic("E"), relic("F"), relic("FE"), relic("O"), relic("Light")}}};
}

TEST_F(CalibrationSimTest, StatesMisreadWithTheShippedIconsReadRightAfterCalibration) {
    for (const auto& [w, h] : {std::pair{1920, 1080}, std::pair{1280, 720}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        ASSERT_TRUE(start(ritual(), w, h)) << sim_->error();
        ASSERT_TRUE(remove_calibrated_icons({CalibratedIcon::CUP, CalibratedIcon::BOOKMARK}));
        const std::vector<std::string> truth = {"E", "F", "FE", "O", "Light"};
        EXPECT_EQ(states_of_the_row(RelicDetector(), 5),
                  (std::vector<std::string>{"O", "O", "O", "O", "Light"}))
            << "the scenario's icons must differ from the shipped ones";

        for (int id = 4; id >= 1; --id)
            press("left", "selected_relic", id);
        const IconCut cup = shot(CalibratedIcon::CUP);
        ASSERT_TRUE(cup) << cup.error();
        ASSERT_TRUE(save_calibrated_icon(CalibratedIcon::CUP, *cup));
        press("right", "selected_relic", 2);
        const IconCut bookmark = shot(CalibratedIcon::BOOKMARK);
        ASSERT_TRUE(bookmark) << bookmark.error();
        ASSERT_TRUE(save_calibrated_icon(CalibratedIcon::BOOKMARK, *bookmark));

        press("left", "selected_relic", 1);
        EXPECT_EQ(states_of_the_row(RelicDetector(), 5), truth);
    }
}

TEST_F(CalibrationSimTest, ShotsOfTheWrongRelicOrScreenSayWhy) {
    const IconCut no_game = shot(CalibratedIcon::CUP);
    EXPECT_NE(no_game.error().find("未找到游戏窗口"), std::string::npos) << no_game.error();

    Json scenario = ritual();
    scenario["relics"] = {relic("Light"), relic("O"), relic("E")};
    ASSERT_TRUE(start(scenario)) << sim_->error();
    const struct {
        CalibratedIcon icon;
        const char* message;
    } on_the_free_relic[] = {
        {CalibratedIcon::CUP, "格子是亮的"},
        {CalibratedIcon::RELIC_GOODS, "当前画面不是商人界面"},
    };
    for (const auto& c : on_the_free_relic) {
        const IconCut result = shot(c.icon);
        EXPECT_NE(result.error().find(c.message), std::string::npos) << result.error();
    }
    press("right", "selected_relic", 2);
    const IconCut official = shot(CalibratedIcon::CUP);
    EXPECT_NE(official.error().find("左上角没有图标"), std::string::npos) << official.error();
    press("right", "selected_relic", 3);
    const IconCut no_bookmark = shot(CalibratedIcon::BOOKMARK);
    EXPECT_NE(no_bookmark.error().find("右上角没有图标"), std::string::npos) << no_bookmark.error();

    press("escape", "screen", "world");
    const IconCut world = shot(CalibratedIcon::CUP);
    EXPECT_NE(world.error().find("当前画面不是遗物仪式画面"), std::string::npos) << world.error();
    EXPECT_FALSE(std::filesystem::exists(app_root() / "data/calibration"));
}

TEST_F(CalibrationSimTest, TheShopFindsTheRelicGoodsOnlyWithTheCalibratedIcon) {
    // Eight goods rows; the relic goods show after 3, 11, 19, ... presses of "up".
    ASSERT_TRUE(start({{"start_screen", "merchant"}, {"shop_scroll_presses", 3}}, 1280, 720))
        << sim_->error();
    test::ShopRig rig(*desktop_, &OCREngine::instance());
    std::string log;
    rig.run.set_log_callback([&](const std::string& message, LogLevel level) {
        log += "[" + std::string(platform::log_level_name(level)) + "] " + message + "\n";
    });
    ASSERT_TRUE(rig.session.open());
    EXPECT_FALSE(MerchantScreen(rig.tools()).find_goods())
        << "the shipped drawing must not match the scenario's goods";
    EXPECT_NE(log.find("[INFO] 使用默认商人遗物图标（未校准）"), std::string::npos) << log;

    while (ups_received() % 8 != 3 && !HasFatalFailure())
        send("up");
    QThread::msleep(200);  // the latency, then one frame
    const IconCut cut = shot(CalibratedIcon::RELIC_GOODS);
    ASSERT_TRUE(cut) << cut.error();
    ASSERT_TRUE(save_calibrated_icon(CalibratedIcon::RELIC_GOODS, *cut));
    log.clear();
    MerchantScreen merchant(rig.tools());
    EXPECT_NE(log.find("[INFO] 使用校准的商人遗物图标: " +
                       (app_root() / "data/calibration/template_relic.png").string()),
              std::string::npos)
        << log;
    EXPECT_TRUE(merchant.find_goods());
    EXPECT_NE(log.find("找到遗物（滚动"), std::string::npos) << log;
}

}  // namespace
}  // namespace tessera
