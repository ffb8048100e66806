#include <gtest/gtest.h>

#include <fstream>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <thread>

#include "core/icons/calibrated_icons.h"
#include "core/calibration/icon_calibrator.h"
#include "core/calibration/icon_cut.h"
#include "core/preset_manager/preset_manager.h"
#include "core/relic_detector/relic_detector.h"
#include "core/relic_detector/relic_states.h"
#include "core/repo_cleaner/repo_cleaner.h"
#include "desktop/fake_desktop.h"
#include "desktop/relic_frames.h"
#include "support/temp_roots.h"

namespace tessera {
namespace {

using test::Tile;

ScreenTextReader reads(const std::string& text) {
    return [text](const cv::Mat&) -> std::optional<std::string> { return text; };
}

// Grey icons as the game's frames carry them (relic_frames.h) and shipped
// drawings that look nothing like them: what a player with a game that
// draws its icons differently has.
class CalibrationTest : public test::TempRootsTest {
  protected:
    void SetUp() override {
        TempRootsTest::SetUp();
        use_temp_resource_root();
        std::filesystem::create_directories(resource_root() / "data");
        cv::Mat ring = cv::Mat::zeros(24, 24, CV_8UC3);
        cv::circle(ring, {12, 12}, 8, cv::Scalar::all(200), 2);
        cv::Mat cross = cv::Mat::zeros(24, 24, CV_8UC3);
        cv::line(cross, {3, 3}, {20, 20}, cv::Scalar::all(200), 3);
        cv::line(cross, {20, 3}, {3, 20}, cv::Scalar::all(200), 3);
        cv::imwrite((resource_root() / "data/icon_cup.png").string(), ring);
        cv::imwrite((resource_root() / "data/icon_bookmark.png").string(), cross);
    }

    cv::Mat frame_with(const std::vector<Tile>& tiles) const {
        cv::Mat frame = test::make_frame();
        for (const Tile& t : tiles)
            test::draw_tile(frame, t, game_cup_, game_bookmark_);
        return frame;
    }

    IconCut cut(const std::vector<Tile>& tiles, CalibratedIcon icon,
                const ScreenTextReader& reader = reads("遗物仪式")) const {
        RelicDetector detector;
        return cut_tile_icon(Frame{frame_with(tiles), {}, {}}, icon, reader, detector);
    }

    cv::Mat game_cup_ = test::make_cup_icon();
    cv::Mat game_bookmark_ = test::make_bookmark_icon();
};

TEST_F(CalibrationTest, TheCalibratedPictureIsUsedOnlyWhileItCanBeRead) {
    const std::string shipped = (resource_root() / "data/icon_cup.png").string();
    EXPECT_EQ(choose_icon_source(CalibratedIcon::CUP, "data/icon_cup.png").path, shipped);
    EXPECT_FALSE(std::filesystem::exists(app_root() / "data/calibration"))
        << "looking for a calibration creates nothing";

    const cv::Mat icon(24, 24, CV_8UC3, cv::Scalar(10, 120, 230));
    ASSERT_TRUE(save_calibrated_icon(CalibratedIcon::CUP, icon));
    const std::string saved = (app_root() / "data/calibration/icon_cup.png").string();
    EXPECT_EQ(cv::norm(cv::imread(saved), icon, cv::NORM_INF), 0.0) << "PNG keeps every pixel";
    const IconSource source = choose_icon_source(CalibratedIcon::CUP, "data/icon_cup.png");
    EXPECT_TRUE(source.calibrated);
    EXPECT_EQ(source.path, saved);
    EXPECT_FALSE(has_calibrated_icon(CalibratedIcon::BOOKMARK));
    const std::pair<std::string, LogLevel> line("使用校准的装备图标（杯）: " + saved,
                                                LogLevel::Info);
    EXPECT_EQ(icon_source_log(CalibratedIcon::CUP, source, true), line);
    EXPECT_EQ(icon_source_log(CalibratedIcon::BOOKMARK, {shipped, false}, true).first,
              "使用默认收藏图标（书签）（未校准）");
    EXPECT_EQ(icon_source_log(CalibratedIcon::BOOKMARK, {shipped, false}, false).second,
              LogLevel::Warning);

    std::ofstream(saved, std::ios::binary | std::ios::trunc) << "not a png";
    testing::internal::CaptureStdout();
    const IconSource broken = choose_icon_source(CalibratedIcon::CUP, "data/icon_cup.png");
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(broken.calibrated);
    EXPECT_EQ(broken.path, shipped);
    EXPECT_NE(console.find("校准图标无法读取，改用默认图标"), std::string::npos) << console;

    EXPECT_EQ(save_calibrated_icon(CalibratedIcon::CUP, cv::Mat()).error(), "没有可保存的图标");
    EXPECT_TRUE(remove_calibrated_icons({CalibratedIcon::CUP, CalibratedIcon::BOOKMARK}))
        << "an icon never calibrated is no error";
    EXPECT_FALSE(has_calibrated_icon(CalibratedIcon::CUP));
}

// The cut, saved as the calibration, makes a detector read the game's icons
// at every cursor size, where the shipped drawings saw none.
TEST_F(CalibrationTest, CutsScaledToTheReferenceMakeTheDetectorReadEveryState) {
    const struct {
        bool cup, bookmark;
        int brightness;
        RelicState state;
    } relics[] = {{true, false, 30, RelicState::DARK_E},
                  {false, true, 30, RelicState::DARK_F},
                  {true, true, 30, RelicState::DARK_FE},
                  {false, false, 30, RelicState::DARK_O},
                  {false, false, 150, RelicState::LIGHT}};
    const RelicDetector shipped;
    for (const auto& r : relics) {
        if (r.cup || r.bookmark) {
            EXPECT_EQ(shipped.detect_state(
                          frame_with({{1100, 400, 92, r.brightness, r.cup, r.bookmark}})),
                      RelicState::DARK_O)
                << "the shipped drawings must not match the game's icons";
        }
    }
    for (const int size : {46, 92, 184}) {
        SCOPED_TRACE(std::to_string(size) + " px cursor");
        const IconCut cup = cut({{1100, 400, size, 30, true, false}}, CalibratedIcon::CUP);
        const IconCut bookmark = cut({{1100, 400, size, 30, true, true}}, CalibratedIcon::BOOKMARK);
        ASSERT_TRUE(cup) << cup.error();
        ASSERT_TRUE(bookmark) << bookmark.error();
        EXPECT_EQ(cup->size(), cv::Size(24, 24));
        EXPECT_EQ(bookmark->size(), cv::Size(24, 24));
        ASSERT_TRUE(save_calibrated_icon(CalibratedIcon::CUP, *cup));
        ASSERT_TRUE(save_calibrated_icon(CalibratedIcon::BOOKMARK, *bookmark));
        const RelicDetector calibrated;
        ASSERT_TRUE(calibrated.cup_source().calibrated);
        for (const int other : {46, 92, 138, 184}) {
            for (const auto& r : relics) {
                EXPECT_EQ(calibrated.detect_state(
                              frame_with({{1100, 400, other, r.brightness, r.cup, r.bookmark}})),
                          r.state)
                    << "cut at " << size << " px, read at " << other << " px";
            }
        }
    }
}

TEST_F(CalibrationTest, ShotsWithoutTheIconSayWhatToChange) {
    const struct {
        const char* what;
        std::vector<Tile> tiles;
        CalibratedIcon icon;
        ScreenTextReader reader;
        const char* message;
    } cases[] = {
        {"no engine", {{1100, 400, 92, 30, true}}, CalibratedIcon::CUP, {}, "OCR 引擎未加载"},
        {"another screen",
         {{1100, 400, 92, 30, true}},
         CalibratedIcon::CUP,
         reads("小壶商人巴萨"),
         "当前画面不是遗物仪式画面"},
        {"no cursor",
         {{1100, 400, 92, 30, true, false, false}},
         CalibratedIcon::CUP,
         reads("遗物仪式"),
         "未找到遗物光标"},
        {"a free relic",
         {{1100, 400, 92, 150}},
         CalibratedIcon::CUP,
         reads("遗物仪式"),
         "格子是亮的"},
        {"an official relic",
         {{1100, 400, 92, 30}},
         CalibratedIcon::CUP,
         reads("遗物仪式"),
         "光标所在遗物的左上角没有图标：请把光标移到一件已装备的遗物上"},
        {"equipped, not favourited",
         {{1100, 400, 92, 30, true}},
         CalibratedIcon::BOOKMARK,
         reads("遗物仪式"),
         "右上角没有图标：请把光标移到一件已收藏的遗物上"},
    };
    for (const auto& c : cases) {
        const IconCut result = cut(c.tiles, c.icon, c.reader);
        EXPECT_FALSE(result) << c.what;
        EXPECT_NE(result.error().find(c.message), std::string::npos)
            << c.what << " gave: " << result.error();
    }
}

TEST_F(CalibrationTest, MerchantShotsNeedTheMerchantScreenAndAnIcon) {
    cv::Mat frame(720, 1280, CV_8UC3, cv::Scalar(26, 32, 38));
    const Frame shot{frame, ReferenceScale::for_client(1280, 720), {}};
    EXPECT_NE(cut_merchant_icon(shot, reads("遗物仪式")).error().find("当前画面不是商人界面"),
              std::string::npos);
    EXPECT_NE(cut_merchant_icon(shot, reads("小壶商人巴萨")).error().find("图标区域里没有图标"),
              std::string::npos);
    // The icon region at 720p is 66 pixels; the cut comes back at 80 x 80.
    cv::circle(frame, {93, 593}, 20, cv::Scalar(40, 180, 240), cv::FILLED);
    const IconCut cut = cut_merchant_icon(shot, reads("小壶商人巴萨"));
    ASSERT_TRUE(cut) << cut.error();
    EXPECT_EQ(cut->size(), cv::Size(80, 80));
    const cv::Vec3b centre = cut->at<cv::Vec3b>(40, 40);
    EXPECT_EQ(centre, cv::Vec3b(40, 180, 240)) << "the icon sits in the middle of the cut";
}

// The calibrator counts down in steps a cancel interrupts, sends no key and
// cuts from the game window's own frame.
TEST_F(CalibrationTest, CaptureCountsDownSendsNoKeyAndCanBeCancelled) {
    test::FakeDesktop desktop;
    desktop.add_window("ELDEN RING NIGHTREIGN", 0, 0, 1920, 1080);
    const cv::Mat frame = frame_with({{1100, 400, 92, 30, true}});
    desktop.paint = [&](cv::Mat& screen) { frame.copyTo(screen); };

    IconCalibrator calibrator(desktop, reads("遗物仪式"), 45);
    std::vector<int> ticks;
    const IconCut cut =
        calibrator.capture(CalibratedIcon::CUP, 3, [&](int left) { ticks.push_back(left); });
    EXPECT_TRUE(cut) << cut.error();
    EXPECT_EQ(ticks, (std::vector<int>{3, 2, 1}));
    EXPECT_EQ(desktop.count("wait 0.1"), 30) << "waits come in steps of 0.1 s";
    EXPECT_EQ(desktop.inputs(), (std::vector<std::string>{"wait 3"})) << "no key, no click";

    IconCalibrator cancelled(desktop, reads("遗物仪式"), 45);
    const IconCut none = cancelled.capture(CalibratedIcon::CUP, 3, [&](int left) {
        if (left == 2)
            cancelled.cancel();
    });
    EXPECT_EQ(none.error(), "已取消截取");

    test::FakeDesktop empty;
    const IconCut no_game =
        IconCalibrator(empty, reads("遗物仪式"), 45).capture(CalibratedIcon::CUP, 0);
    EXPECT_NE(no_game.error().find("未找到游戏窗口"), std::string::npos) << no_game.error();
}

// A calibration made after the detector was built counts from the next run
// on, and the run's log says which icons it uses.
TEST_F(CalibrationTest, EveryCleaningRunSaysWhichIconsItUses) {
    test::FakeDesktop desktop;  // no game: the run ends after its checks
    PresetManager presets;
    RelicDetector detector;
    RepoCleaner cleaner(presets, nullptr, detector, desktop);
    const auto run_log = [&] {
        std::string log;
        cleaner.start_cleaning(RelicMode::NORMAL, CleaningAction::SELL, 5, false, true,
                               [&](const std::string& message, LogLevel level) {
                                   log += "[" + std::string(platform::log_level_name(level)) +
                                          "] " + message + "\n";
                               });
        return log;
    };
    std::string log = run_log();
    EXPECT_NE(log.find("[INFO] 使用默认装备图标（杯）（未校准）"), std::string::npos) << log;
    EXPECT_NE(log.find("[INFO] 使用默认收藏图标（书签）（未校准）"), std::string::npos) << log;

    ASSERT_TRUE(save_calibrated_icon(CalibratedIcon::BOOKMARK,
                                     cv::Mat(24, 24, CV_8UC3, cv::Scalar(0, 0, 200))));
    log = run_log();
    EXPECT_NE(log.find("[INFO] 使用默认装备图标（杯）（未校准）"), std::string::npos) << log;
    EXPECT_NE(log.find("[INFO] 使用校准的收藏图标（书签）: " +
                       (app_root() / "data/calibration/icon_bookmark.png").string()),
              std::string::npos)
        << log;
}

}  // namespace
}  // namespace tessera
