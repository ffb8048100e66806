#include "core/relic_detector/relic_detector.h"

#include <gtest/gtest.h>

#include <fstream>
#include <opencv2/imgcodecs.hpp>

#include "core/relic_detector/relic_states.h"
#include "relic_frames.h"
#include "support/temp_roots.h"

namespace tessera {
namespace {

using test::Tile;

// The detector reads its icons from the resource root; each test gets its own.
class RelicDetectorTest : public test::TempRootsTest {
  protected:
    void SetUp() override {
        TempRootsTest::SetUp();
        use_temp_resource_root();
        std::filesystem::create_directories(resource_root() / "data");
        cv::imwrite((resource_root() / "data/icon_cup.png").string(), cup_);
        cv::imwrite((resource_root() / "data/icon_bookmark.png").string(), bookmark_);
    }

    cv::Mat frame_with(const std::vector<Tile>& tiles) const {
        cv::Mat frame = test::make_frame();
        for (const Tile& t : tiles)
            test::draw_tile(frame, t, cup_, bookmark_);
        return frame;
    }

    cv::Mat cup_ = test::make_cup_icon();
    cv::Mat bookmark_ = test::make_bookmark_icon();
};

TEST_F(RelicDetectorTest, TellsEveryStateAtEveryCursorSize) {
    RelicDetector detector;
    ASSERT_TRUE(detector.has_cup_template());
    ASSERT_TRUE(detector.has_bookmark_template());
    const struct {
        int brightness;
        bool cup, bookmark;
        RelicState state;
    } cases[] = {
        {150, false, false, RelicState::LIGHT},
        {30, false, true, RelicState::DARK_F},
        {30, true, false, RelicState::DARK_E},
        {30, true, true, RelicState::DARK_FE},
        {30, false, false, RelicState::DARK_O},
        // An icon decides even on a bright tile.
        {150, true, false, RelicState::DARK_E},
    };
    // 46 and 184 pixels scale the templates by 0.5 and 2.0.
    for (const int size : {46, 92, 138, 184}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::to_string(size) + " px, expected " + relic_state_code(c.state));
            const cv::Mat frame = frame_with({{1100, 400, size, c.brightness, c.cup, c.bookmark}});
            const auto cursor = detector.detect_cursor(frame);
            ASSERT_TRUE(cursor);
            EXPECT_NEAR(cursor->x, 1100, 1);
            EXPECT_NEAR(cursor->y, 400, 1);
            EXPECT_NEAR(cursor->width, size, 1);
            EXPECT_EQ(detector.detect_state(frame), c.state);
        }
    }
}

TEST_F(RelicDetectorTest, BrightnessAtTheThresholdIsDark) {
    RelicDetector detector;
    const struct {
        int brightness;
        double threshold;
        RelicState state;
    } cases[] = {
        {45, 45, RelicState::DARK_O},
        {46, 45, RelicState::LIGHT},
        {46, 46, RelicState::DARK_O},
        {46, 45.99, RelicState::LIGHT},
    };
    for (const auto& c : cases) {
        detector.set_brightness_threshold(c.threshold);
        const cv::Mat frame = frame_with({{1100, 400, 92, c.brightness}});
        EXPECT_DOUBLE_EQ(detector.inspect_tile(frame, *detector.detect_cursor(frame)).brightness,
                         c.brightness);
        EXPECT_EQ(detector.detect_state(frame), c.state)
            << c.brightness << " against " << c.threshold;
    }
}

TEST_F(RelicDetectorTest, ChoosesTheLowestCursorThenTheRightmost) {
    RelicDetector detector;
    // A marked relic's frame higher up must not be taken for the cursor.
    const cv::Mat rows = frame_with({{1000, 300, 92, 150}, {1200, 500, 92, 30}});
    EXPECT_NEAR(detector.detect_cursor(rows)->y, 500, 1);
    EXPECT_EQ(detector.detect_state(rows), RelicState::DARK_O);
    const cv::Mat row = frame_with({{1300, 400, 92, 30}, {1000, 400, 92, 150}});
    EXPECT_NEAR(detector.detect_cursor(row)->x, 1300, 1);

    // Nothing square in the search window: no cursor, and no state either.
    // Taken for free, the relic would be sold on a look at nothing.
    const cv::Mat outside = frame_with({{100, 100, 92, 30}});
    EXPECT_FALSE(detector.detect_cursor(outside));
    EXPECT_EQ(detector.detect_state(outside), RelicState::UNKNOWN);
    EXPECT_FALSE(detector.detect_cursor(frame_with({{1100, 400, 92, 30, false, false, false}})))
        << "a tile without the cursor frame has too soft an edge to count";
}

TEST_F(RelicDetectorTest, EmptyInnerAreaIsAnError) {
    RelicDetector detector;
    const cv::Mat frame = frame_with({});
    EXPECT_EQ(detector.inspect_tile(frame, {10, 10, 4, 4}).shade, TileShade::NONE);
    EXPECT_EQ(detector.inspect_tile(frame, {1918, 1078, 30, 30}).shade, TileShade::NONE);
}

TEST_F(RelicDetectorTest, WorksOnBrightnessAloneWithoutTemplates) {
    std::filesystem::remove(resource_root() / "data/icon_cup.png");
    std::ofstream(resource_root() / "data/icon_bookmark.png") << "not a png";
    testing::internal::CaptureStdout();
    RelicDetector detector;
    const std::string console = testing::internal::GetCapturedStdout();
    EXPECT_NE(
        console.find("[警告] 模板不存在: " + (resource_root() / "data/icon_cup.png").string()),
        std::string::npos);
    EXPECT_EQ(console.find("icon_bookmark"), std::string::npos) << "undecodable: no message";
    EXPECT_FALSE(detector.has_cup_template());
    EXPECT_FALSE(detector.has_bookmark_template());
    EXPECT_EQ(detector.detect_state(frame_with({{1100, 400, 92, 30, true, true}})),
              RelicState::DARK_O);
    EXPECT_EQ(detector.detect_state(frame_with({{1100, 400, 92, 150, true, true}})),
              RelicState::LIGHT);
}

TEST(CursorShapeTest, AcceptsTheBoundsInclusively) {
    const CursorShapeLimits limits;
    using Contour = std::vector<cv::Point>;
    const struct {
        const char* what;
        Contour contour;
        bool accepted;
    } cases[] = {
        {"area exactly 500", {{0, 0}, {25, 0}, {25, 25}, {0, 15}}, true},
        {"area 487.5", {{0, 0}, {25, 0}, {25, 25}, {0, 14}}, false},
        {"area exactly 40000", {{0, 0}, {200, 0}, {200, 200}, {0, 200}}, true},
        {"area 40200", {{0, 0}, {200, 0}, {200, 201}, {0, 201}}, false},
        {"aspect exactly 0.85", {{0, 0}, {84, 0}, {84, 99}, {0, 99}}, true},
        {"aspect 0.84", {{0, 0}, {83, 0}, {83, 99}, {0, 99}}, false},
        {"aspect exactly 1.15", {{0, 0}, {114, 0}, {114, 99}, {0, 99}}, true},
        {"aspect 1.16", {{0, 0}, {115, 0}, {115, 99}, {0, 99}}, false},
        {"triangle", {{0, 0}, {100, 0}, {50, 100}}, false},
        {"hexagon", {{30, 0}, {70, 0}, {100, 50}, {70, 100}, {30, 100}, {0, 50}}, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cursor_candidate(c.contour, limits).has_value(), c.accepted) << c.what;
    }
}

TEST(CursorShapeTest, HighestScoreWinsAndTiesKeepTheFirst) {
    EXPECT_FALSE(choose_cursor({}));
    EXPECT_EQ(choose_cursor({{5, 10, 1, 1}, {900, 9, 1, 1}})->x, 5) << "a row outweighs any x";
    EXPECT_EQ(choose_cursor({{5, 10, 1, 1}, {6, 10, 1, 1}})->x, 6);
    EXPECT_EQ(choose_cursor({{5, 10, 1, 1}, {5, 10, 2, 2}})->width, 1);
}

}  // namespace
}  // namespace tessera
