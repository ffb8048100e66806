#pragma once

#include <array>
#include <opencv2/core.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/automation/reference_layout.h"
#include "core/automation/screen_layout.h"
#include "platform/desktop.h"

namespace tessera {

class RunContext;

// The game window capturer. It finds the game's window, scales the 1920 x
// 1080 reference layout to its client area, captures frames of that area and
// cuts regions out of them. It tells the run context which window inputs may
// go to. The cleaning run uses it through RepositoryFilter; the shop run owns
// one of its own.
//
// Members spelt with a leading underscore are the capturer's own steps; the
// runs use a few of them as well, so they stay public.
class GameWindowCapture {
  public:
    static constexpr int BASE_WIDTH = layout::BASE_WIDTH;
    static constexpr int BASE_HEIGHT = layout::BASE_HEIGHT;
    // Below this the affix text is too small to read.
    static constexpr int MIN_WIDTH = 800;
    static constexpr int MIN_HEIGHT = 450;
    static constexpr int LINE_ROI_X_START = layout::LINE_ROI_X_START;
    static constexpr int LINE_ROI_X_END = layout::LINE_ROI_X_END;
    static constexpr std::array<LineSpan, 6> LINE_ROI_COORDS = layout::LINE_ROI_COORDS;

    // Finds the window and computes the factors at once.
    explicit GameWindowCapture(RunContext& run);
    virtual ~GameWindowCapture() = default;

    void refresh_window_info();
    std::optional<platform::WindowInfo> _find_game_window();
    std::optional<platform::ScreenRect> _get_client_rect_screen_coords();
    std::pair<double, double> _calculate_scale_factors();
    Region _scale_region(const Region& region) const;
    Point _scale_point(const Point& point) const;

    // One frame of the game window's client area; absent when there is no
    // game window, it is too small, or the capture failed.
    std::optional<cv::Mat> _capture_game_window();
    // A fresh frame, cut: reference pixels, or pixels of the client area.
    cv::Mat _capture_region(const Region& region);
    cv::Mat _capture_single_region(const Region& client_region);
    // The six affix lines of the selected relic, from one fresh frame.
    std::vector<cv::Mat> capture_line_rois();
    // The same from a frame already taken (a failed one gives black images).
    std::vector<cv::Mat> line_rois_of(const std::optional<cv::Mat>& frame) const;
    // A reference region of a frame already taken (a failed one gives black).
    cv::Mat region_of(const std::optional<cv::Mat>& frame, const Region& region) const;

    // Where a reference point lies on the screen: scaled and moved by the
    // client origin (or the window's corner when the client area is unknown).
    std::optional<platform::ScreenPoint> to_screen(const Point& reference, bool log_offset = false);
    // The same for a point already in client pixels.
    std::optional<platform::ScreenPoint> client_to_screen(const Point& client,
                                                          bool log_offset = false);

    // True while the window found before can no longer be looked up by its
    // title: the game was closed (or renamed its window) since.
    bool window_lost() const { return window_lost_; }
    // True while the client area is below MIN_WIDTH x MIN_HEIGHT.
    bool window_too_small() const { return window_too_small_; }

    // A screen check failed on the region read last: saves the picture of
    // its whole frame (failed_check_picture.h) and says so on the run's log,
    // naming the file. `check_id` names the file, `check` the screen.
    void _report_failed_check(const std::string& check_id, const std::string& check,
                              const std::string& text_read);

    double scale_x() const { return scale_x_; }
    double scale_y() const { return scale_y_; }
    const std::optional<platform::WindowInfo>& game_window() const { return game_window_; }

  protected:
    RunContext& run_;

  private:
    // The game window's handle and its client area in screen pixels; absent
    // with the console line of the step that failed.
    std::optional<std::pair<platform::WindowHandle, platform::ScreenRect>> _locate_client_area();
    std::optional<std::pair<platform::WindowHandle, platform::ScreenRect>> _client_area_of(
        platform::WindowHandle handle);
    bool _fit_scale_to(int width, int height);
    std::optional<Point> _screen_offset(bool log_offset);

    std::optional<platform::WindowInfo> game_window_;
    // The frame and client region of the last region read, for the picture
    // of a check that fails on it.
    cv::Mat last_frame_;
    Region last_region_;
    double scale_x_ = 1.0;
    double scale_y_ = 1.0;
    int scaled_width_ = BASE_WIDTH;  // the client size the factors were computed for
    int scaled_height_ = BASE_HEIGHT;
    bool window_lost_ = false;
    bool window_too_small_ = false;
};

}  // namespace tessera
