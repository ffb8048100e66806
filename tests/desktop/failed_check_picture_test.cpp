// Pictures of failed screen checks: what they show, how many the folder
// keeps, and a folder that cannot be written.
#include "core/automation/failed_check_picture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <opencv2/imgcodecs.hpp>

#include "support/temp_roots.h"

namespace tessera {
namespace {

namespace fs = std::filesystem;

class FailedCheckPictureTest : public test::TempRootsTest {
  protected:
    fs::path folder() const { return app_root() / FAILED_CHECKS_DIR; }
    static cv::Mat frame() { return cv::Mat(90, 160, CV_8UC3, cv::Scalar(10, 120, 10)); }
};

TEST_F(FailedCheckPictureTest, ShowsTheFrameTheRegionFramedAndACaption) {
    const Region region{40, 20, 100, 60};
    const cv::Mat picture = draw_failed_check(frame(), region, "商人界面：识别到「杂货」");
    ASSERT_EQ(picture.cols, 160);
    ASSERT_GT(picture.rows, 90);
    EXPECT_EQ(picture.at<cv::Vec3b>(20, 70), cv::Vec3b(0, 0, 255)) << "the region's top edge";
    EXPECT_EQ(picture.at<cv::Vec3b>(40, 70), cv::Vec3b(10, 120, 10)) << "inside stays as read";
    EXPECT_EQ(picture.at<cv::Vec3b>(5, 5), cv::Vec3b(10, 120, 10));
    const cv::Mat band = picture.rowRange(90, picture.rows);
    double brightest = 0;
    cv::minMaxLoc(band.reshape(1), nullptr, &brightest);
    EXPECT_GT(brightest, 200) << "the caption is drawn in the band";
}

TEST_F(FailedCheckPictureTest, TheFolderKeepsTheNewestPictures) {
    fs::create_directories(folder());
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (int i = 0; i < FAILED_CHECK_PICTURES_KEPT; ++i) {
        const fs::path path = folder() / ("old_" + std::to_string(i) + ".png");
        std::ofstream(path) << "x";
        fs::last_write_time(path, old + std::chrono::seconds(i));
    }
    std::ofstream(folder() / "notes.txt") << "the player's own";
    const Result<std::string> path =
        save_failed_check_picture(frame(), {0, 0, 10, 10}, "currency", "暗痕", "");
    ASSERT_TRUE(path) << path.error();
    EXPECT_EQ(fs::path(*path).filename().string().rfind("currency_", 0), 0u);
    EXPECT_FALSE(cv::imread(*path).empty());
    EXPECT_FALSE(fs::exists(folder() / "old_0.png")) << "the oldest goes";
    EXPECT_TRUE(fs::exists(folder() / "old_1.png"));
    EXPECT_TRUE(fs::exists(folder() / "notes.txt")) << "only pictures are counted and removed";
}

TEST_F(FailedCheckPictureTest, AFolderThatCannotBeWrittenIsReportedNotThrown) {
    fs::create_directories(folder().parent_path());
    std::ofstream(folder()) << "a file where the folder should be";
    const Result<std::string> unwritable =
        save_failed_check_picture(frame(), {0, 0, 10, 10}, "merchant", "商人界面", "");
    EXPECT_FALSE(unwritable);
    EXPECT_FALSE(unwritable.error().empty());
    const Result<std::string> blank =
        save_failed_check_picture(cv::Mat(), {0, 0, 1, 1}, "merchant", "商人界面", "");
    EXPECT_FALSE(blank);
    EXPECT_EQ(blank.error(), "没有画面");
}

}  // namespace
}  // namespace tessera
