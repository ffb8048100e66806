#include "core/automation/settled_capture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <opencv2/imgproc.hpp>
#include <string>
#include <thread>
#include <vector>

#include "core/automation/screen_layout.h"
#include "fake_desktop.h"

namespace tessera {
namespace {

constexpr double LAG = 0.030;  // the game's input lag

// Where a fake game draws its answer to a key: a part of the screen and its
// new grey, at a time after the key.
struct Stroke {
    double after_key;
    Region area;
    int grey;
};

const Region AFFIX_TOP{1107, 800, 1700, 890};
const Region AFFIX_BOTTOM{1107, 890, 1700, 980};
const Region GRID_TILE{1000, 300, 1100, 400};

// A game on a fake desktop whose clock is the waits: before the key the
// screen is dark, after it the strokes land in order.
class FakeGame {
  public:
    FakeGame() {
        desktop_->add_window("ELDEN RING NIGHTREIGN", 0, 0, 1920, 1080);
        desktop_->on_wait = [this] { now_ += std::stod(desktop_->journal.back().substr(5)); };
        desktop_->on_key = [this](const std::string&) { key_at_ = now_; };
        desktop_->paint = [this](cv::Mat& screen) {
            screen.setTo(cv::Scalar::all(30));
            for (const Stroke& stroke : strokes_) {
                if (key_at_ >= 0 && now_ >= key_at_ + stroke.after_key) {
                    const Region& a = stroke.area;
                    screen(cv::Rect(a.x1, a.y1, a.x2 - a.x1, a.y2 - a.y1))
                        .setTo(cv::Scalar::all(stroke.grey));
                }
            }
        };
        EXPECT_TRUE(desktop_.session().open());
    }

    // The settled look after one key, with the full captures taken before
    // the screen first showed the key's answer.
    SettledFrame press_and_settle(const std::vector<Stroke>& strokes) {
        strokes_ = strokes;
        settled_.capture();
        EXPECT_EQ(settled_.press("right"), KeySend::SENT);
        const std::size_t from = desktop_->journal.size();
        SettledFrame look = settled_.capture();
        settle_seconds = now_ - key_at_;
        const double first_answer = strokes.empty() ? 1e9 : strokes.front().after_key;
        double clock = key_at_;
        double waited_since_glance = 0.0;
        for (std::size_t i = from; i < desktop_->journal.size(); ++i) {
            const std::string& entry = desktop_->journal[i];
            if (entry.rfind("wait ", 0) == 0) {
                clock += std::stod(entry.substr(5));
                waited_since_glance += std::stod(entry.substr(5));
            } else if (entry == "capture 0,0,1920,1080") {
                if (++full_captures == 1)
                    wait_before_first_look = waited_since_glance;
                if (clock < key_at_ + first_answer)
                    ++full_captures_before_answer;
            } else if (entry.rfind("capture ", 0) == 0) {
                waited_since_glance = 0.0;
            }
        }
        return look;
    }

    SettledCapture& settled() { return settled_; }
    // Time passing on the game's clock outside the waits.
    void advance(double seconds) { now_ += seconds; }

    static int grey_at(const SettledFrame& look, const Region& area) {
        return look.frame->pixels.at<cv::Vec3b>(area.y1 + 1, area.x1 + 1)[0];
    }

    double settle_seconds = 0.0;
    double wait_before_first_look = 0.0;  // since the last glance
    int full_captures = 0;
    int full_captures_before_answer = 0;

  private:
    test::ScopedFakeDesktop desktop_;
    SettledCapture settled_{
        desktop_.session(), desktop_.context(), {layout::AFFIX_AREA, layout::GRID_AREA}};
    std::vector<Stroke> strokes_;
    double now_ = 0.0;
    double key_at_ = -1.0;
};

// Whatever the order and pace of the strokes, the look shows them all: a
// screen half drawn, or still changing, is never taken as still. Until the
// answer shows only the watched areas are read, and the look follows about
// a frame after the last stroke.
TEST(SettledCapture, TakesOnlyAScreenThatHeldStillForAFrame) {
    const struct {
        const char* name;
        std::vector<Stroke> strokes;
        double last_stroke;
    } cases[] = {
        {"drawn at once", {{LAG, layout::AFFIX_AREA, 200}}, LAG},
        {"half drawn, the rest within a frame",
         {{LAG, AFFIX_TOP, 200}, {LAG + 0.012, AFFIX_BOTTOM, 200}},
         LAG + 0.012},
        {"the grid first, the affixes a little later",
         {{LAG, GRID_TILE, 220}, {LAG + 0.006, layout::AFFIX_AREA, 200}},
         LAG + 0.006},
        {"still changing for a while",
         {{LAG, layout::AFFIX_AREA, 90},
          {LAG + 0.015, layout::AFFIX_AREA, 150},
          {LAG + 0.030, layout::AFFIX_AREA, 250},
          {LAG + 0.045, layout::AFFIX_AREA, 200}},
         LAG + 0.045},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeGame game;
        const SettledFrame look = game.press_and_settle(c.strokes);
        ASSERT_TRUE(look.frame);
        EXPECT_TRUE(look.moved);
        EXPECT_FALSE(look.resized);
        EXPECT_EQ(FakeGame::grey_at(look, AFFIX_TOP), 200);
        EXPECT_EQ(FakeGame::grey_at(look, AFFIX_BOTTOM), 200);
        EXPECT_EQ(game.full_captures_before_answer, 0);
        EXPECT_GE(game.settle_seconds, c.last_stroke + SettledCapture::FRAME_STEP - 1e-9);
        EXPECT_LE(game.settle_seconds, c.last_stroke + 2 * SettledCapture::FRAME_STEP +
                                           SettledCapture::GLANCE_STEP + 1e-9);
    }
}

// A key the screen does not answer is told apart after the bound, from one
// full look; a key that moved only the cursor (the same affixes) is waited
// on for a few frames, since the affixes may still follow.
TEST(SettledCapture, TellsAnUnansweredKeyAndOneThatChangedOnlyTheGrid) {
    FakeGame unanswered;
    SettledFrame look = unanswered.press_and_settle({});
    ASSERT_TRUE(look.frame);
    EXPECT_FALSE(look.moved);
    EXPECT_EQ(unanswered.full_captures, 1);
    EXPECT_NEAR(unanswered.settle_seconds, SettledCapture::SETTLE_LIMIT,
                SettledCapture::GLANCE_STEP);

    FakeGame grid_only;
    look = grid_only.press_and_settle({{LAG, GRID_TILE, 220}});
    ASSERT_TRUE(look.frame);
    EXPECT_TRUE(look.moved);
    EXPECT_EQ(FakeGame::grey_at(look, GRID_TILE), 220);
    EXPECT_EQ(grid_only.full_captures_before_answer, 0);
    EXPECT_GE(grid_only.settle_seconds,
              LAG + SettledCapture::STILL_STEPS_OTHERS_ONLY * SettledCapture::FRAME_STEP - 1e-9);
}

// The work done between a key's first answer and the look that confirms it
// gets the watched areas as they first changed, once, and its time comes out
// of that frame's wait; the look still shows the screen whole.
TEST(SettledCapture, ChangeWorkSeesTheFirstAnswerAndSpendsTheFramesWait) {
    for (const double work_seconds : {0.010, 0.030}) {
        SCOPED_TRACE(work_seconds);
        FakeGame game;
        std::vector<int> seen;
        game.settled().set_change_work([&](const std::vector<cv::Mat>& areas) {
            seen.push_back(areas[0].at<cv::Vec3b>(1, 1)[0]);
            std::this_thread::sleep_for(std::chrono::duration<double>(work_seconds));
            game.advance(work_seconds);
        });
        const SettledFrame look =
            game.press_and_settle({{LAG, AFFIX_TOP, 200}, {LAG + 0.008, AFFIX_BOTTOM, 200}});
        ASSERT_TRUE(look.frame);
        EXPECT_EQ(seen, std::vector<int>{200});
        EXPECT_EQ(FakeGame::grey_at(look, AFFIX_BOTTOM), 200);
        EXPECT_LE(game.wait_before_first_look,
                  std::max(0.0, SettledCapture::FRAME_STEP - work_seconds) + 1e-9);
    }
}

}  // namespace
}  // namespace tessera
