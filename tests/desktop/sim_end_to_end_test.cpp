// The whole capture chain against the game simulator under Xvfb: the real X11
// back end, the real OCR engine, the reference layout at several sizes.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <sstream>
#include <thread>

#include "core/automation/failed_check_picture.h"
#include "core/automation/repository_filter.h"
#include "core/ocr_engine/ocr_engine.h"
#include "core/relic_detector/relic_detector.h"
#include "core/utils/json_file.h"
#include "core/utils/paths.h"
#include "platform/desktop.h"
#include "support/game_text.h"
#include "support/temp_roots.h"
#include "support/test_run.h"
#include "support/xvfb_session.h"
#include "x_window_title.h"

namespace tessera {
namespace {

using test::XChildProcess;
using test::XvfbSession;

// One simulator on its own X server, with the process-wide desktop pointed at
// it, and the working directory and the application root in a throwaway
// folder (for debug images and pictures of failed checks).
class SimRun {
  public:
    SimRun(int width, int height, Json scenario)
        : session_(width + 200, height + 100), sim_(session_) {
        if (!session_.ok()) {
            error_ = "Xvfb: " + session_.error();
            return;
        }
        previous_dir_ = std::filesystem::current_path();
        std::filesystem::current_path(dir_.path().toStdString());
        override_roots(dir_.path().toStdString(), test::source_root().string());
        scenario["client_size"] = {width, height};
        std::ofstream(scenario_path()) << scenario.dump(2);
        setenv("DISPLAY", session_.display().c_str(), 1);
        if (!sim_.start(TESSERA_GAME_SIM, {"--scenario", QString::fromStdString(scenario_path()),
                                           "--journal", QString::fromStdString(journal_path())})) {
            error_ = "the simulator did not start: " + sim_.output();
            return;
        }
        window_ = sim_.wait_for_window("NIGHTREIGN");
        if (!window_) {
            error_ = "no simulator window: " + sim_.output();
            return;
        }
        sim_.focus(*window_);
        // The window maps before its first picture; wait until something is drawn.
        for (int i = 0; i < 100; ++i) {
            const auto image = desktop_->capture(
                {window_->x, window_->y, window_->width, window_->height});
            if (image && std::any_of(image->bgrx.begin(), image->bgrx.end(),
                                     [](std::uint8_t b) { return b != 0; })) {
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        error_ = "the simulator drew nothing";
    }

    ~SimRun() {
        sim_.stop();
        if (!previous_dir_.empty())
            std::filesystem::current_path(previous_dir_);
        override_roots("", "");
    }

    std::filesystem::path folder() const { return dir_.path().toStdString(); }

    const std::string& error() const { return error_; }
    RunContext& context() { return run_.context(); }
    // Opened on first use.
    GameSession& game() {
        if (!run_.session().is_open())
            run_.session().open();
        return run_.session();
    }
    const test::XWindowInfo& window() const { return *window_; }
    XvfbSession& session() { return session_; }

    // The simulator's current state (its journal's snapshot).
    Json state() const {
        for (int i = 0; i < 50; ++i) {
            const Result<Json> journal = read_json_file(journal_path());
            if (journal && journal->is_object())
                return *journal;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return Json::object();
    }

    // Renames the window behind the simulator's back, as another title would read.
    void retitle(const std::string& title) {
        test::set_window_title(session_.display(), window_->id, title);
    }

  private:
    std::string scenario_path() const { return dir_.filePath("scenario.json").toStdString(); }
    std::string journal_path() const { return dir_.filePath("journal.json").toStdString(); }

    QTemporaryDir dir_;
    // Connects on first use, once DISPLAY names the session.
    std::unique_ptr<platform::Desktop> desktop_ = platform::create_native_desktop();
    test::TestRun run_{*desktop_};
    XvfbSession session_;
    XChildProcess sim_;
    std::optional<test::XWindowInfo> window_;
    std::filesystem::path previous_dir_;
    std::string error_;
};

ScreenTextReader ocr_reader() {
    return [](const cv::Mat& image) -> std::optional<std::string> {
        const RawResult result = OCREngine::instance().recognize_raw(image);
        if (!result.success)
            return std::nullopt;
        std::string text;
        for (const auto& entry : result.entries)
            text += entry;
        return text;
    };
}

// A relic with one effect of data/relic_effects.tsv, as the screen shows it.
Json relic(const std::string& mode, const std::string& state, std::int64_t effect) {
    return {{"mode", mode}, {"state", state}, {"affixes", Json::array({test::shown_text(effect)})}};
}

// Normal relics in every state, then Deep of Night ones.
Json ritual_scenario() {
    return {{"start_screen", "ritual"},
            {"sell_tab_presses", 2},
            {"sort_dialog_first", true},
            {"filter", {{"normal", true}, {"deepnight", true}}},
            {"relics",
             {relic("normal", "Light", 7000302), relic("normal", "F", 7000501),
              relic("normal", "E", 7000100), relic("normal", "FE", 7000601),
              relic("normal", "O", 7000702), relic("normal", "Light", 7000200),
              relic("deepnight", "Light", 7000300), relic("deepnight", "E", 7000502)}}};
}

// The game draws a 16:9 picture, centred with black bars in a client area of
// another shape; the frame is that picture, scaled uniformly.
TEST(SimEndToEnd, FindsTheWindowAndCapturesTheGamesPictureInIt) {
    struct Case {
        int w, h;
        int left, top, picture_w, picture_h;
    };
    for (const Case& c : {Case{1280, 720, 0, 0, 1280, 720}, Case{1920, 1080, 0, 0, 1920, 1080},
                          Case{2560, 1080, 320, 0, 1920, 1080}, Case{1920, 1200, 0, 60, 1920, 1080},
                          Case{1280, 800, 0, 40, 1280, 720}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        SimRun run(c.w, c.h, ritual_scenario());
        ASSERT_EQ(run.error(), "");
        run.retitle("Elden Ring Nightreign");
        GameSession& game = run.game();
        ASSERT_TRUE(game.window());
        EXPECT_EQ(game.window()->title, "Elden Ring Nightreign");
        EXPECT_DOUBLE_EQ(game.scale().x, c.picture_w / 1920.0);
        EXPECT_DOUBLE_EQ(game.scale().y, c.picture_h / 1080.0);

        const auto frame = game.look();
        ASSERT_TRUE(frame);
        ASSERT_EQ(frame->pixels.size(), cv::Size(c.picture_w, c.picture_h));
        // The harness grabs the screen its own way; the picture must match.
        const QImage screen = run.session().grab().convertToFormat(QImage::Format_RGB888);
        const QImage client = screen.copy(run.window().x, run.window().y, c.w, c.h);
        const cv::Mat rgb(c.h, c.w, CV_8UC3, const_cast<uchar*>(client.constBits()),
                          client.bytesPerLine());
        cv::Mat expected;
        cv::cvtColor(rgb, expected, cv::COLOR_RGB2BGR);
        const cv::Rect picture(c.left, c.top, c.picture_w, c.picture_h);
        EXPECT_EQ(cv::norm(frame->pixels, expected(picture), cv::NORM_INF), 0.0);
        EXPECT_GT(cv::norm(frame->pixels, cv::NORM_INF), 0.0) << "the frame is not blank";
        cv::Mat bars = expected.clone();
        bars(picture).setTo(cv::Scalar::all(0));
        EXPECT_EQ(cv::norm(bars, cv::NORM_INF), 0.0) << "the bars are black";
    }
}

TEST(SimEndToEnd, AppliesTheFilterInBothModesFromAnotherTabThroughTheSortDialog) {
    SimRun run(1920, 1080, ritual_scenario());
    ASSERT_EQ(run.error(), "");
    RepositoryFilter filter(run.game(), run.context(), ocr_reader());

    EXPECT_TRUE(filter.apply_filter(RelicMode::NORMAL));
    Json state = run.state();
    EXPECT_EQ(state["tab"], "卖出");
    EXPECT_EQ(state["overlay"], "none");
    EXPECT_EQ(state["filter"], Json({{"normal", true}, {"deepnight", false}}));
    EXPECT_EQ(filter.detect_relic_count().value_or(0), 6);

    EXPECT_TRUE(filter.apply_filter(RelicMode::DEEPNIGHT));
    state = run.state();
    EXPECT_EQ(state["filter"], Json({{"normal", false}, {"deepnight", true}}));
    EXPECT_EQ(filter.detect_relic_count().value_or(0), 2);
}

TEST(SimEndToEnd, RitualAndSellChecksFailOnTheMerchantScreen) {
    Json scenario = ritual_scenario();
    scenario["start_screen"] = "merchant";
    SimRun run(1920, 1080, scenario);
    ASSERT_EQ(run.error(), "");
    RepositoryFilter filter(run.game(), run.context(), ocr_reader());
    EXPECT_FALSE(filter.verify_ritual_interface());
    EXPECT_FALSE(filter.verify_sell_interface());
    EXPECT_FALSE(filter.apply_filter(RelicMode::NORMAL));
    EXPECT_EQ(run.state()["screen"], "merchant") << "nothing was pressed";
    const auto pictures = std::filesystem::directory_iterator(run.folder() / FAILED_CHECKS_DIR);
    EXPECT_EQ(std::distance(begin(pictures), end(pictures)), 1) << "the ritual check's picture";
}

TEST(SimEndToEnd, DetectorTellsEveryStateAtSeveralSizes) {
    const RelicDetector detector;
    ASSERT_TRUE(detector.has_cup_template());
    ASSERT_TRUE(detector.has_bookmark_template());
    const std::vector<std::string> expected = {"Light", "F", "E", "FE", "O", "Light"};
    for (const auto& [w, h] :
         {std::pair{1920, 1080}, std::pair{1280, 720}, std::pair{2560, 1440}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Json scenario = ritual_scenario();
        scenario["sell_tab_presses"] = 0;
        scenario["filter"] = {{"normal", true}, {"deepnight", false}};
        SimRun run(w, h, scenario);
        ASSERT_EQ(run.error(), "");
        RepositoryFilter filter(run.game(), run.context(), ScreenTextReader());
        filter.move_to_first_relic();
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const auto frame = run.game().look();
            ASSERT_TRUE(frame);
            EXPECT_EQ(relic_state_code(detector.detect_state(frame->pixels)), expected[i])
                << "relic " << i + 1;
            run.game().press_key("right");
            run.context().wait(0.25);
        }
    }
}

}  // namespace
}  // namespace tessera
