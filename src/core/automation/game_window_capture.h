#pragma once

#include <optional>
#include <string>

#include "core/automation/frame.h"
#include "core/automation/reference_layout.h"
#include "core/automation/screen_layout.h"
#include "platform/desktop.h"

namespace tessera {

class RunContext;

// The game window capturer: it keeps the game window found at the start of a
// run (game_window_locator.h), the scale of the reference layout to its
// client area, and takes frames of that area. It tells the run context which
// window inputs may go to, and where a reference point lies on the screen.
// What a frame shows is for the screen checks (screen_checks.h) to say.
class GameWindowCapture {
  public:
    static constexpr int BASE_WIDTH = layout::BASE_WIDTH;
    static constexpr int BASE_HEIGHT = layout::BASE_HEIGHT;
    // Below this the affix text is too small to read.
    static constexpr int MIN_WIDTH = 800;
    static constexpr int MIN_HEIGHT = 450;

    // Finds the window and computes the factors at once.
    explicit GameWindowCapture(RunContext& run);

    // Finds the game window again, as a run does at its start.
    void refresh_window_info();
    std::optional<platform::ScreenRect> _get_client_rect_screen_coords();
    Region _scale_region(const Region& region) const { return scale_.region(region); }
    Point _scale_point(const Point& point) const { return scale_.point(point); }

    // One frame of the game window's client area; absent when there is no
    // game window, it is too small, or the capture failed.
    std::optional<Frame> _capture_game_window();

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

    const ReferenceScale& scale() const { return scale_; }
    double scale_x() const { return scale_.x; }
    double scale_y() const { return scale_.y; }
    const std::optional<platform::WindowInfo>& game_window() const { return game_window_; }

  private:
    // The game window's handle and its client area; a handle that no longer
    // answers is looked up once more by title, in case the window was made anew.
    std::optional<std::pair<platform::WindowHandle, platform::ScreenRect>> _locate_client_area();
    void _log_scale(const std::optional<platform::ScreenRect>& area) const;
    bool _fit_scale_to(int width, int height);
    std::optional<Point> _screen_offset(bool log_offset);

    RunContext& run_;
    std::optional<platform::WindowInfo> game_window_;
    ReferenceScale scale_;
    int scaled_width_ = BASE_WIDTH;  // the client size the factors were computed for
    int scaled_height_ = BASE_HEIGHT;
    bool window_lost_ = false;
    bool window_too_small_ = false;
};

}  // namespace tessera
