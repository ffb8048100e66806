#pragma once

#include <functional>
#include <opencv2/core.hpp>
#include <optional>
#include <string>
#include <utility>

#include "core/automation/automation_controller.h"
#include "core/automation/game_window_capture.h"

namespace tessera {

class OCREngine;

// Reads the text of a small screen region: the joined text when the OCR
// engine succeeded, absent otherwise.
using ScreenTextReader = std::function<std::optional<std::string>(const cv::Mat&)>;

// The engine's raw recognition as a reader; empty for a null engine.
ScreenTextReader ocr_text_reader(OCREngine* engine);

// The repository screen operations on top of the game window capture: it
// walks the relic ritual screen to the sell tab, sets the relic filter and
// reads the relic count. A stop of the run ends a filter pass between steps.
class RepositoryFilter : public GameWindowCapture {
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
    RepositoryFilter(RunContext& run, OCREngine* ocr_engine);
    // Any other reader, for tests and tools.
    RepositoryFilter(RunContext& run, ScreenTextReader reader);

    void _save_debug_image(const cv::Mat& image, const std::string& name);

    bool verify_ritual_interface();
    bool verify_sell_interface();
    bool navigate_to_sell_interface(int max_attempts = 10);
    bool enter_filter_interface();
    bool verify_filter_interface(int max_retry = 2);
    bool reset_filter();
    std::pair<bool, bool> detect_checkbox_state();
    void click_checkbox(bool is_normal);
    bool adjust_filter_mode(const std::string& mode);
    void exit_filter_interface();
    void move_to_first_relic();
    bool apply_filter(const std::string& mode);
    int detect_relic_count();

  private:
    // Crops `region`, writes it as a debug image and reads its text.
    std::optional<std::string> _read_region_text(const Region& region, const std::string& name);
    bool _read_checkbox(const cv::Mat& image, const std::string& debug_name);

    ScreenTextReader reader_;
    std::string last_text_;  // of the last region read
    AutomationController controller_;
};

}  // namespace tessera
