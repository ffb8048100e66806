// A run's start chooses how the game window is read and checks that keys can
// reach it; its looks are checked for a capture that stopped reading.
#include <gtest/gtest.h>

#include <filesystem>
#include <opencv2/imgproc.hpp>

#include "capture_fixture.h"
#include "core/automation/failed_check_picture.h"
#include "core/run/capture_guard.h"
#include "core/run/game_session.h"
#include "core/run/run_context.h"

namespace tessera {
namespace {

using platform::CaptureMethod;

class CaptureStartTest : public test::CaptureTest {
  protected:
    void SetUp() override {
        CaptureTest::SetUp();
        desktop_.context().set_log_callback([this](const std::string& message, LogLevel level) {
            lines_.push_back(std::string(platform::log_level_name(level)) + " " + message);
        });
    }

    bool has_line(const std::string& line) const {
        return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
    }
    std::size_t pictures() const {
        const auto folder = app_root() / FAILED_CHECKS_DIR;
        if (!std::filesystem::exists(folder))
            return 0;
        return std::distance(std::filesystem::directory_iterator(folder),
                             std::filesystem::directory_iterator());
    }

    std::vector<std::string> lines_;
};

TEST_F(CaptureStartTest, TheRunSaysWhichMethodReadsTheGameAndWhyOthersWereNot) {
    desktop_->add_window("ELDEN RING NIGHTREIGN", 0, 0, 1920, 1080);
    desktop_->set_capture_method(CaptureMethod::Auto);
    platform::CaptureChoice choice;
    choice.method = "GDI";
    choice.passed_over = {"WGC: 系统报告不支持", "桌面复制: DuplicateOutput 失败 (0x887A0004)"};
    desktop_->capture_choice = choice;

    EXPECT_TRUE(desktop_.session().open());
    EXPECT_EQ(desktop_->capture_asked, std::vector<CaptureMethod>{CaptureMethod::Auto});
    EXPECT_TRUE(has_line("WARNING 未采用截图方式 WGC: 系统报告不支持"));
    EXPECT_TRUE(has_line("WARNING 未采用截图方式 桌面复制: DuplicateOutput 失败 (0x887A0004)"));
    EXPECT_TRUE(has_line("INFO 截图方式: GDI"));
    EXPECT_TRUE(desktop_.context().is_running());
}

// A forced method that cannot read the window, or none of 自动's, fails the
// run at its start with what to try and the picture that was read.
TEST_F(CaptureStartTest, AWindowThatCannotBeReadFailsTheRunWithAdviceAndPicture) {
    desktop_->add_window("ELDEN RING NIGHTREIGN", 0, 0, 1920, 1080);
    desktop_->set_capture_method(CaptureMethod::Wgc);
    platform::CaptureChoice choice;
    choice.passed_over = {"GDI: 截图全黑"};
    choice.width = 1920;
    choice.height = 1080;
    choice.bgrx.assign(std::size_t(1920) * 1080 * 4, 0);
    desktop_->capture_choice = choice;

    desktop_.session().open();
    EXPECT_FALSE(desktop_.context().is_running());
    EXPECT_EQ(desktop_.context().outcome().reason, "截图方式 WGC 无法读取游戏画面");
    EXPECT_TRUE(has_line(std::string("ERROR 截图方式 WGC 无法读取游戏画面。") + CAPTURE_ADVICE));
    EXPECT_EQ(pictures(), 1u);

    // Without any frame the run fails all the same; there is no picture.
    desktop_->capture_choice->bgrx.clear();
    desktop_->set_capture_method(CaptureMethod::Auto);
    desktop_.context().arm();
    desktop_.session().open();
    EXPECT_EQ(desktop_.context().outcome().reason, "没有一种截图方式能读取游戏画面");
    EXPECT_EQ(pictures(), 1u);
}

TEST_F(CaptureStartTest, AGameThatCannotReceiveKeysFailsTheRunBeforeAnyKey) {
    desktop_->add_window("ELDEN RING NIGHTREIGN", 0, 0, 1920, 1080);
    desktop_->input_refusal = "游戏以管理员身份运行，请以管理员身份运行 Tessera Bot";
    desktop_.session().open();
    EXPECT_EQ(desktop_.context().outcome().reason,
              "游戏以管理员身份运行，请以管理员身份运行 Tessera Bot");
    EXPECT_TRUE(desktop_->inputs().empty());
}

// A look that shows a capture which stopped reading fails the run with the
// picture; the frames carry their own times, so no test waits for real.
TEST_F(CaptureStartTest, ABlankOrFrozenCaptureMidRunEndsItWithThePicture) {
    const auto window = desktop_->add_window("ELDEN RING NIGHTREIGN", 0, 0, 1920, 1080);
    cv::Mat stale = cv::Mat::zeros(1080, 1920, CV_8UC3);
    cv::putText(stale, "stale", {400, 500}, cv::FONT_HERSHEY_SIMPLEX, 8, cv::Scalar(255, 255, 255),
                12);
    const auto now = std::chrono::steady_clock::now();
    const auto frame = [](const cv::Mat& pixels, std::chrono::steady_clock::time_point taken) {
        return Frame{pixels, ReferenceScale::for_client(1920, 1080), taken};
    };

    CaptureGuard frozen;
    frozen.start(desktop_.context(), window);
    EXPECT_TRUE(frozen.check(desktop_.context(), frame(stale, now - std::chrono::seconds(60))));
    for (int key = 0; key < FrameWatch::FROZEN_KEYS; ++key)
        frozen.input_sent();
    EXPECT_FALSE(frozen.check(desktop_.context(), frame(stale, now)));
    EXPECT_EQ(desktop_.context().outcome().reason,
              "截图画面冻结（按键后画面始终不变）（截图方式: 本平台唯一的截图方式）");
    EXPECT_EQ(pictures(), 1u);
    // The looks a failing run still takes are refused without another picture.
    EXPECT_FALSE(frozen.check(desktop_.context(), frame(stale, now)));
    EXPECT_EQ(pictures(), 1u);

    desktop_.context().arm();
    CaptureGuard blank;
    blank.start(desktop_.context(), window);
    const cv::Mat black = cv::Mat::zeros(1080, 1920, CV_8UC3);
    EXPECT_TRUE(blank.check(desktop_.context(), frame(black, now - std::chrono::seconds(60))));
    EXPECT_FALSE(blank.check(desktop_.context(), frame(black, now)));
    EXPECT_EQ(desktop_.context().outcome().reason, "截图全黑（截图方式: 本平台唯一的截图方式）");
    EXPECT_EQ(pictures(), 2u);
}

// At 150 % the process, being per-monitor aware, sees every rectangle in
// physical pixels: a reference point clicked and the same point read from
// the frame land on the one screen pixel.
TEST_F(CaptureStartTest, FramesAndClicksAgreeOnScaledDesktops) {
    const struct {
        const char* name;
        int left, top, width, height;
    } desktops[] = {
        {"125 %, 1536 x 864 logical", 125, 100, 1920, 1080},
        {"150 %, 1920 x 1080 logical", 150, 120, 2880, 1620},
    };
    const Point relic{975, 255};
    for (const auto& d : desktops) {
        test::ScopedFakeDesktop scaled;
        scaled->screen_width = d.left + d.width + 50;
        scaled->screen_height = d.top + d.height + 50;
        scaled->add_window("ELDEN RING NIGHTREIGN", d.left, d.top, d.width, d.height);
        GameSession& session = scaled.session();
        session.open();
        const auto clicked = session.to_screen(relic);
        ASSERT_TRUE(clicked) << d.name;
        scaled->paint = [&](cv::Mat& screen) {
            screen.setTo(cv::Scalar(40, 40, 40));
            screen.at<cv::Vec3b>(clicked->y, clicked->x) = {0, 0, 255};
        };
        const auto frame = session.look();
        ASSERT_TRUE(frame) << d.name;
        const Point read = frame->scale.point(relic);
        EXPECT_EQ(frame->pixels.at<cv::Vec3b>(read.y, read.x), cv::Vec3b(0, 0, 255)) << d.name;
    }
}

}  // namespace
}  // namespace tessera
