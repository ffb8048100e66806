// The game simulator as an XWayland window on a throwaway Weston: found
// without a client list, inside Weston's frame, and captured from its own
// picture, since the root of XWayland cannot be read.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <opencv2/core.hpp>

#include "core/relic_detector/relic_detector.h"
#include "core/run/game_session.h"
#include "platform/desktop.h"
#include "support/game_sim_session.h"
#include "support/game_text.h"
#include "support/test_run.h"
#include "support/weston_session.h"

// Xlib last: its macros (None, Status, Bool) clash with Qt's headers.
#include "platform/x11/x11_desktop.h"

namespace tessera {
namespace {

using test::GameSimSession;
using test::WestonSession;
using Json = nlohmann::ordered_json;

// One Weston for the whole file: starting it (and Xwayland) takes seconds.
class WestonEndToEnd : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { weston_ = new WestonSession(2400, 1500); }
    static void TearDownTestSuite() {
        delete weston_;
        weston_ = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(weston_->ok()) << weston_->error() << "\n" << weston_->log();
        ASSERT_TRUE(work_dir_.isValid());
        previous_dir_ = std::filesystem::current_path();
        std::filesystem::current_path(work_dir_.path().toStdString());  // debug images
        const char* display = std::getenv("DISPLAY");
        previous_display_ = display ? display : "";
        // Desktops connect on first use, to the display named here.
        setenv("DISPLAY", weston_->display().c_str(), 1);
    }

    void TearDown() override {
        setenv("DISPLAY", previous_display_.c_str(), 1);
        std::filesystem::current_path(previous_dir_);
    }

    // A simulator showing one relic, selected, in `state`.
    static std::string scenario(int width, int height, const std::string& state) {
        const Json relic = {{"state", state},
                            {"affixes", Json::array({test::shown_text(7000302)})}};
        return Json{{"client_size", {width, height}},
                    {"start_screen", "ritual"},
                    {"relics", Json::array({relic})}}
            .dump();
    }

    static inline WestonSession* weston_ = nullptr;

  private:
    QTemporaryDir work_dir_;
    std::filesystem::path previous_dir_;
    std::string previous_display_;
};

// Each state in a simulator of its own: under headless Weston the keys that
// would step the cursor are not reliably delivered (see README).
TEST_F(WestonEndToEnd, FindsCapturesAndTellsEveryRelicStateAtTwoSizes) {
    const RelicDetector detector;
    for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
        for (const std::string state : {"Light", "F", "E", "FE", "O"}) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " " + state);
            GameSimSession sim(*weston_);
            ASSERT_TRUE(sim.start(scenario(w, h, state))) << sim.error();
            // A fresh desktop, so that it names its capture method again.
            platform::x11::X11Desktop desktop;
            test::TestRun run(desktop);
            ::testing::internal::CaptureStdout();
            std::optional<Frame> frame;
            std::optional<platform::WindowInfo> window;
            double scale_x = 0;
            double scale_y = 0;
            {
                GameSession session(run.context());
                session.open();
                window = session.window();
                scale_x = session.scale().x;
                scale_y = session.scale().y;
                frame = session.look();
            }
            const std::string console = ::testing::internal::GetCapturedStdout();
            ASSERT_TRUE(window) << console;
            EXPECT_EQ(window->title, "ELDEN RING NIGHTREIGN");
            EXPECT_EQ(window->handle, sim.window().id) << "the client, not Weston's frame";
            EXPECT_DOUBLE_EQ(scale_x, w / 1920.0) << console;
            EXPECT_DOUBLE_EQ(scale_y, h / 1080.0);
            ASSERT_TRUE(frame) << console;
            ASSERT_EQ(frame->pixels.size(), cv::Size(w, h));
            EXPECT_NE(console.find("[信息] 截图方式: Composite 窗口像素图 (XShm)"),
                      std::string::npos)
                << console;
            EXPECT_EQ(relic_state_code(detector.detect_state(frame->pixels)), state);
        }
    }
}

// What each method gives under XWayland, and the active-window rule: Weston
// leaves _NET_ACTIVE_WINDOW at None while no X window has the keyboard.
TEST_F(WestonEndToEnd, WindowReadsWorkTheRootShowsNothingAndNoXWindowIsActive) {
    GameSimSession sim(*weston_);
    ASSERT_TRUE(sim.start(scenario(1280, 720, "E"))) << sim.error();
    const platform::ScreenRect client{0, 0, 1280, 720};
    platform::x11::X11Desktop desktop;
    const auto composite = desktop.capture_window(sim.window().id, client);
    ASSERT_TRUE(composite) << composite.error();

    platform::x11::X11Desktop drawable(platform::x11::CaptureOptions{.composite = false});
    const auto own = drawable.capture_window(sim.window().id, client);
    ASSERT_TRUE(own) << own.error();
    EXPECT_EQ(drawable.capture_method(), "窗口自身画面 (XShm)");
    EXPECT_EQ(own->bgrx, composite->bgrx) << "both read the window's own picture";

    // XWayland's root shows nothing: XGetImage is refused (BadMatch) and
    // XShm comes back black, which is why the root is only the last resort.
    for (const bool shm : {false, true}) {
        platform::x11::X11Desktop root(
            platform::x11::CaptureOptions{.shm = shm, .composite = false, .window = false});
        const auto via_root = root.capture_window(sim.window().id, client);
        if (via_root) {
            EXPECT_TRUE(shm);
            EXPECT_TRUE(std::all_of(via_root->bgrx.begin(), via_root->bgrx.end(),
                                    [](std::uint8_t b) { return b == 0; }));
        }
    }

    EXPECT_FALSE(desktop.is_window_active(sim.window().id));
}

}  // namespace
}  // namespace tessera
