#pragma once

#include <opencv2/core.hpp>
#include <optional>
#include <string>

#include "core/icons/calibrated_icons.h"
#include "core/relic_detector/cursor_shape.h"
#include "core/relic_detector/relic_states.h"

namespace tessera {

// Tuning of the detector. The defaults are those the game's screens were
// measured with at a brightness setting of 6.
struct RelicDetectorTuning {
    double roi_start_x_ratio = 0.46;  // search window, as fractions of the frame
    double roi_start_y_ratio = 0.19;
    double roi_width_ratio = 0.5;
    double roi_height_ratio = 0.49;
    CursorShapeLimits cursor;
    double canny_threshold1 = 80;
    double canny_threshold2 = 150;
    double brightness_threshold = 45;  // centre brightness above which a tile is free
    double brightness_center_ratio = 0.55;
    double template_match_threshold = 0.6;
    double icon_search_ratio = 0.35;
};

// How a tile looks inside the cursor: bright, dark, or no tile at all (the
// cursor box leaves no inner area).
enum class TileShade { LIGHT, DARK, NONE };

// What one detection saw.
struct RelicDetail {
    TileShade shade = TileShade::LIGHT;
    bool equipped = false;
    bool favorited = false;
    double brightness = 0.0;
};

// Where the detector looks inside a found cursor box, in frame pixels: the
// tile inside the cursor's frame, and the corner zones of the two icons.
// Empty rectangles where the box leaves no room.
struct TileZones {
    cv::Rect inner;
    cv::Rect cup;
    cv::Rect bookmark;
};

// Finds the square selection cursor in a frame of the relic screen and tells
// the selected relic's state (relic_states.h) from its icons and brightness.
class RelicDetector {
  public:
    // The icons are drawn for a cursor 92 pixels wide and scaled to the found one.
    static constexpr double TEMPLATE_REFERENCE_WIDTH = 92.0;

    // Template paths are resource paths (relative to the resource root) of
    // the shipped icons; the player's calibrated icons take their place
    // where there are (calibrated_icons.h).
    explicit RelicDetector(const std::string& cup_template_path = "data/icon_cup.png",
                           const std::string& bookmark_template_path = "data/icon_bookmark.png",
                           double canny_threshold1 = 80, double canny_threshold2 = 150);

    // UNKNOWN when no cursor or no tile inside it is found.
    RelicState detect_state(const cv::Mat& frame) const;
    // The cursor box in frame pixels, or absent.
    std::optional<cv::Rect> detect_cursor(const cv::Mat& frame) const;
    // The icons and brightness inside a found cursor box.
    RelicDetail inspect_tile(const cv::Mat& frame, const cv::Rect& cursor) const;
    TileZones tile_zones(const cv::Mat& frame, const cv::Rect& cursor) const;

    // Reads both icons afresh, calibrated or shipped. A run calls it at its
    // start, so that a calibration made since the detector was built counts.
    void reload_icons();
    const IconSource& cup_source() const { return cup_source_; }
    const IconSource& bookmark_source() const { return bookmark_source_; }

    const RelicDetectorTuning& tuning() const { return tuning_; }
    // The only field callers change: from the "brightness_threshold" setting.
    void set_brightness_threshold(double threshold) { tuning_.brightness_threshold = threshold; }
    bool has_cup_template() const { return !template_cup_.empty(); }
    bool has_bookmark_template() const { return !template_bookmark_.empty(); }

  private:
    // The best TM_CCOEFF_NORMED score of `templ` scaled by `scale` in `zone`;
    // 0 when it cannot be matched (no template, empty zone, does not fit).
    double _match_icon(const cv::Mat& zone, const cv::Mat& templ, double scale) const;

    RelicDetectorTuning tuning_;
    std::string cup_path_;  // shipped, as resource paths
    std::string bookmark_path_;
    IconSource cup_source_;
    IconSource bookmark_source_;
    cv::Mat template_cup_;       // 8-bit grey, empty when absent
    cv::Mat template_bookmark_;  // 8-bit grey, empty when absent
};

}  // namespace tessera
