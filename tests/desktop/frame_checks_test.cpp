#include "core/automation/frame_checks.h"

#include <gtest/gtest.h>

#include <opencv2/imgproc.hpp>

namespace tessera {
namespace {

using Clock = FrameWatch::Clock;

cv::Mat screen(int variant) {
    cv::Mat image(180, 320, CV_8UC3, cv::Scalar(30, 25, 20));
    cv::putText(image, "relic " + std::to_string(variant), {20, 90}, cv::FONT_HERSHEY_SIMPLEX, 1.5,
                cv::Scalar(230, 230, 230), 3);
    return image;
}

cv::Mat black() {
    return cv::Mat::zeros(180, 320, CV_8UC3);
}

// Looks at `seconds` after the first, each with the keys sent by then.
struct Look {
    double seconds;
    cv::Mat picture;
    int keys;
};

FrameProblem watch(const std::vector<Look>& looks) {
    FrameWatch frames;
    const Clock::time_point start = Clock::now();
    FrameProblem last = FrameProblem::NONE;
    for (const Look& look : looks) {
        last = frames.look(look.picture,
                           start + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(look.seconds)),
                           look.keys);
        if (last != FrameProblem::NONE)
            return last;
    }
    return last;
}

TEST(FrameChecks, BlankAndDarkFrames) {
    EXPECT_TRUE(is_blank_frame(black()));
    EXPECT_TRUE(is_dark_frame(black()));
    const cv::Mat grey(180, 320, CV_8UC3, cv::Scalar(128, 128, 128));
    EXPECT_TRUE(is_blank_frame(grey));
    EXPECT_FALSE(is_dark_frame(grey));
    EXPECT_FALSE(is_blank_frame(screen(1)));
    // A view into a larger frame, rows further apart than its width.
    cv::Mat wide = cv::Mat::zeros(180, 640, CV_8UC3);
    screen(1).copyTo(wide(cv::Rect(320, 0, 320, 180)));
    EXPECT_TRUE(is_blank_frame(wide(cv::Rect(0, 0, 320, 180))));
    EXPECT_FALSE(is_blank_frame(wide(cv::Rect(320, 0, 320, 180))));
}

TEST(FrameChecks, OnlyAPictureBlankLongerThanAFadeEndsTheRun) {
    const double limit = FrameWatch::BLANK_SECONDS;
    // The game fading to black and back, as when it quits to the title.
    EXPECT_EQ(watch({{0, screen(1), 0},
                     {1, black(), 1},
                     {3, black(), 2},
                     {4, screen(2), 3},
                     {4 + limit - 1, black(), 4},
                     {4 + limit * 2 - 2, screen(3), 5}}),
              FrameProblem::NONE);
    EXPECT_EQ(watch({{0, black(), 0}, {limit / 2, black(), 0}, {limit, black(), 0}}),
              FrameProblem::BLANK);
}

TEST(FrameChecks, FrozenOnlyThroughManyKeysAndAWhileWithoutOnePixelChanging) {
    const int keys = FrameWatch::FROZEN_KEYS;
    const double seconds = FrameWatch::FROZEN_SECONDS;
    // The end of the relic list: one key, nothing changes, however long.
    EXPECT_EQ(watch({{0, screen(1), 0}, {1, screen(1), 1}, {seconds * 3, screen(1), 1}}),
              FrameProblem::NONE);
    // Many keys in a short while: a quick burst at a screen that waits.
    EXPECT_EQ(watch({{0, screen(1), 0}, {seconds / 4, screen(1), keys * 2}}), FrameProblem::NONE);
    // One pixel changing starts the count afresh.
    cv::Mat one_pixel = screen(1).clone();
    one_pixel.at<cv::Vec3b>(5, 5) = {0, 0, 255};
    EXPECT_EQ(watch({{0, screen(1), 0},
                     {seconds - 1, one_pixel, keys},
                     {seconds + 1, one_pixel, keys + 1},
                     {seconds * 2 - 2, one_pixel, keys * 2 - 1}}),
              FrameProblem::NONE);
    // A capture that stopped: the same pixels whatever the run sends, with
    // or without looks between the keys.
    EXPECT_EQ(
        watch({{0, screen(1), 0}, {seconds / 2, screen(1), keys / 2}, {seconds, screen(1), keys}}),
        FrameProblem::FROZEN);
    EXPECT_EQ(watch({{0, screen(1), 0},
                     {1, screen(1), 0},
                     {seconds / 2, screen(1), keys / 2},
                     {seconds / 2 + 1, screen(1), keys / 2},
                     {seconds, screen(1), keys}}),
              FrameProblem::FROZEN);
}

}  // namespace
}  // namespace tessera
