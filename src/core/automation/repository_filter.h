#pragma once

#include <optional>
#include <string>
#include <utility>

#include "core/automation/screen_checks.h"
#include "core/preset_manager/relic_mode.h"
#include "core/run/game_session.h"
#include "core/utils/result.h"

namespace tessera {

class OCREngine;

// The repository screen operations: it walks the relic ritual screen to the
// sell tab, sets the relic filter and reads the relic count, each step on a
// look of its own at the run's game session. A stop of the run ends a filter
// pass between steps.
class RepositoryFilter {
  public:
    static constexpr Region RITUAL_REGION = layout::RITUAL_REGION;
    static constexpr Region SELL_REGION = layout::SELL_REGION;
    static constexpr Region FILTER_TITLE_REGION = layout::FILTER_TITLE_REGION;
    static constexpr Region COUNT_REGION = layout::COUNT_REGION;
    static constexpr Region NORMAL_CHECKBOX = layout::NORMAL_CHECKBOX;
    static constexpr Region DEEPNIGHT_CHECKBOX = layout::DEEPNIGHT_CHECKBOX;
    static constexpr Point FIRST_RELIC_POS = layout::FIRST_RELIC_POS;
    static constexpr const char* DEBUG_DIR = "debug_ocr";

    // Screen checks read through the engine's raw recognition. Without an
    // engine (null) they fail with their console line.
    RepositoryFilter(GameSession& session, RunContext& run, OCREngine* ocr_engine);
    // Any other reader, for tests and tools.
    RepositoryFilter(GameSession& session, RunContext& run, ScreenTextReader reader);

    void _save_debug_image(const cv::Mat& image, const std::string& name);

    bool verify_ritual_interface();
    bool verify_sell_interface();
    bool enter_filter_interface();
    bool verify_filter_interface(int max_retry = 2);
    bool reset_filter();
    std::pair<bool, bool> detect_checkbox_state();
    void click_checkbox(bool is_normal);
    bool adjust_filter_mode(RelicMode mode);
    void exit_filter_interface();
    void move_to_first_relic();
    bool apply_filter(RelicMode mode);
    // The count the relic list shows; fails (with a console line) when it
    // cannot be read.
    Result<int> detect_relic_count();

  private:
    // One screen check of the screen as it is now: the frame it looked at
    // (absent when the capture failed) and what it read there, so that a
    // failed check shows what it saw.
    struct Look {
        std::optional<Frame> frame;
        ScreenReading reading;
    };
    template <typename Check>
    Look _look(Check check, const Region& region, const std::string& debug_name);
    Look _look_for_ritual();
    Look _look_for_sell_tab();
    Look _navigate_to_sell(int max_attempts);
    Look _look_for_filter_dialog(int max_retry);
    bool _failed_check(const Look& look, const char* check_id, const char* check);
    bool _read_checkbox(const cv::Mat& image, const CheckboxReading& reading,
                        const std::string& debug_name);
    // A key, then `seconds` for the game to answer it.
    void _press(const std::string& key, double seconds);

    RunContext& run_;
    GameSession& session_;
    ScreenTextReader reader_;
};

}  // namespace tessera
