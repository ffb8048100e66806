#pragma once

#include <array>
#include <functional>
#include <opencv2/core.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/automation/reference_layout.h"
#include "platform/desktop.h"

namespace tessera {

class OCREngine;

// Reads the text of a small screen region: the joined text when the OCR
// engine succeeded, absent otherwise.
using ScreenTextReader = std::function<std::optional<std::string>(const cv::Mat&)>;

// The game window capturer and the repository screen operations. It finds
// the game's window, scales the 1920 x 1080 reference layout to its client
// area, captures frames and cuts regions out of them; on top of that it walks
// the relic ritual screen to the sell tab and sets the relic filter.
//
// Members spelt with a leading underscore are meant for the capturer's own
// use; the shop run uses a few of them as well, so they stay public.
class RepositoryFilter {
  public:
    static constexpr int BASE_WIDTH = 1920;
    static constexpr int BASE_HEIGHT = 1080;
    static constexpr Region RITUAL_REGION{130, 30, 280, 90};
    static constexpr Region SELL_REGION{580, 130, 640, 160};
    static constexpr Region FILTER_TITLE_REGION{180, 55, 240, 99};
    static constexpr Region COUNT_REGION{1620, 730, 1675, 760};
    static constexpr Region NORMAL_CHECKBOX{70, 865, 95, 890};
    static constexpr Region DEEPNIGHT_CHECKBOX{70, 915, 95, 940};
    static constexpr Point FIRST_RELIC_POS{975, 255};
    static constexpr int LINE_ROI_X_START = 1107;
    static constexpr int LINE_ROI_X_END = 1700;
    static constexpr std::array<LineSpan, 6> LINE_ROI_COORDS{
        {{810, 833}, {833, 858}, {870, 893}, {893, 917}, {930, 954}, {954, 978}}};
    static constexpr const char* DEBUG_DIR = "debug_ocr";

    // Screen checks read through the engine's raw recognition. Without an
    // engine (null) they fail with their console line.
    explicit RepositoryFilter(OCREngine* ocr_engine = nullptr);
    // Any other reader, for tests and tools.
    explicit RepositoryFilter(ScreenTextReader reader);

    // --- game window capture and scaling ---
    void refresh_window_info();
    std::optional<platform::WindowInfo> _find_game_window();
    std::optional<platform::ScreenRect> _get_client_rect_screen_coords();
    std::pair<double, double> _calculate_scale_factors();
    Region _scale_region(const Region& region) const;
    Point _scale_point(const Point& point) const;
    std::optional<cv::Mat> _capture_game_window();
    cv::Mat _capture_region(const Region& region);
    cv::Mat _capture_single_region(const Region& client_region);
    std::vector<cv::Mat> capture_line_rois();
    void _save_debug_image(const cv::Mat& image, const std::string& name);

    double scale_x() const { return scale_x_; }
    double scale_y() const { return scale_y_; }
    const std::optional<platform::WindowInfo>& game_window() const { return game_window_; }

    // --- repository screen navigation and filter ---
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
    // The game window's handle and its client area in screen pixels, looked
    // up afresh; absent with the console line of the step that failed.
    std::optional<std::pair<platform::WindowHandle, platform::ScreenRect>> _locate_client_area();
    // Crops `region`, writes it as a debug image and reads its text.
    std::optional<std::string> _read_region_text(const Region& region, const std::string& name);
    bool _read_checkbox(const Region& region, const std::string& debug_name);
    // Client origin, or the window's outer corner, or nothing (see callers).
    std::optional<Point> _screen_offset(bool log_offset);

    ScreenTextReader reader_;
    std::optional<platform::WindowInfo> game_window_;
    double scale_x_ = 1.0;
    double scale_y_ = 1.0;
};

}  // namespace tessera
