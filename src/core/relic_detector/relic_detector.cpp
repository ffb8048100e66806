#include "core/relic_detector/relic_detector.h"

#include <algorithm>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include "core/relic_detector/relic_states.h"
#include "core/utils/console.h"
#include "core/utils/image_file.h"
#include "core/utils/path_text.h"

namespace tessera {
namespace {

cv::Mat load_template(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::exists(path_from_utf8(path), error)) {
        console_line("[警告] 模板不存在: " + path);
        return {};
    }
    const cv::Mat colour = read_image_file(path, cv::IMREAD_COLOR);
    if (colour.empty())
        return {};  // undecodable: absent without a message
    cv::Mat grey;
    cv::cvtColor(colour, grey, cv::COLOR_BGR2GRAY);
    return grey;
}

// The V channel of HSV is max(B, G, R) for 8-bit images; computing it directly
// spares the full colour conversion.
cv::Mat value_channel(const cv::Mat& bgr) {
    cv::Mat channels[3];
    cv::split(bgr, channels);
    cv::Mat value;
    cv::max(channels[0], channels[1], value);
    cv::max(value, channels[2], value);
    return value;
}

}  // namespace

RelicDetector::RelicDetector(const std::string& cup_template_path,
                             const std::string& bookmark_template_path, double canny_threshold1,
                             double canny_threshold2)
    : cup_path_(cup_template_path), bookmark_path_(bookmark_template_path) {
    tuning_.canny_threshold1 = canny_threshold1;
    tuning_.canny_threshold2 = canny_threshold2;
    reload_icons();
}

void RelicDetector::reload_icons() {
    cup_source_ = choose_icon_source(CalibratedIcon::CUP, cup_path_);
    bookmark_source_ = choose_icon_source(CalibratedIcon::BOOKMARK, bookmark_path_);
    template_cup_ = load_template(cup_source_.path);
    template_bookmark_ = load_template(bookmark_source_.path);
}

std::optional<cv::Rect> RelicDetector::detect_cursor(const cv::Mat& frame) const {
    if (frame.empty() || frame.type() != CV_8UC3)
        return std::nullopt;
    const int W = frame.cols;
    const int H = frame.rows;
    const int rx = std::max(0, static_cast<int>(W * tuning_.roi_start_x_ratio));
    const int ry = std::max(0, static_cast<int>(H * tuning_.roi_start_y_ratio));
    const int rw = std::min(static_cast<int>(W * tuning_.roi_width_ratio), W - rx);
    const int rh = std::min(static_cast<int>(H * tuning_.roi_height_ratio), H - ry);
    if (rw <= 0 || rh <= 0)
        return std::nullopt;

    cv::Mat edges;
    cv::GaussianBlur(value_channel(frame(cv::Rect(rx, ry, rw, rh))), edges, cv::Size(5, 5), 0);
    cv::Canny(edges, edges, tuning_.canny_threshold1, tuning_.canny_threshold2);
    std::vector<std::vector<cv::Point>> contours;
    cv::findContours(edges, contours, cv::RETR_EXTERNAL, cv::CHAIN_APPROX_SIMPLE);

    std::vector<cv::Rect> candidates;
    for (const auto& contour : contours) {
        if (const auto box = cursor_candidate(contour, tuning_.cursor))
            candidates.push_back(*box);
    }
    const auto best = choose_cursor(candidates);
    if (!best)
        return std::nullopt;
    return cv::Rect(best->x + rx, best->y + ry, best->width, best->height);
}

double RelicDetector::_match_icon(const cv::Mat& zone, const cv::Mat& templ, double scale) const {
    if (templ.empty() || zone.empty())
        return 0.0;
    const int tw = static_cast<int>(templ.cols * scale);
    const int th = static_cast<int>(templ.rows * scale);
    if (tw < 1 || th < 1 || tw > zone.cols || th > zone.rows)
        return 0.0;
    cv::Mat scaled;
    cv::resize(templ, scaled, cv::Size(tw, th));
    cv::Mat grey;
    cv::cvtColor(zone, grey, cv::COLOR_BGR2GRAY);
    cv::Mat scores;
    cv::matchTemplate(grey, scaled, scores, cv::TM_CCOEFF_NORMED);
    double best = 0.0;
    cv::minMaxLoc(scores, nullptr, &best);
    return best;
}

TileZones RelicDetector::tile_zones(const cv::Mat& frame, const cv::Rect& cursor) const {
    TileZones zones;
    if (cursor.width <= 4 || cursor.height <= 4)
        return zones;
    // Two pixels off every side keep the cursor's own frame out of the tile.
    zones.inner = cv::Rect(cursor.x + 2, cursor.y + 2, cursor.width - 4, cursor.height - 4) &
                  cv::Rect(0, 0, frame.cols, frame.rows);
    if (zones.inner.area() <= 0)
        return zones;
    const int iw = zones.inner.width;
    const int ih = zones.inner.height;
    const int zone_w = static_cast<int>(iw * tuning_.icon_search_ratio);
    const int zone_h = static_cast<int>(ih * tuning_.icon_search_ratio);
    const int bookmark_x = static_cast<int>(iw * (1 - tuning_.icon_search_ratio));
    if (zone_w > 0 && zone_h > 0)
        zones.cup = cv::Rect(zones.inner.x, zones.inner.y, zone_w, zone_h);
    if (iw - bookmark_x > 0 && zone_h > 0)
        zones.bookmark =
            cv::Rect(zones.inner.x + bookmark_x, zones.inner.y, iw - bookmark_x, zone_h);
    return zones;
}

RelicDetail RelicDetector::inspect_tile(const cv::Mat& frame, const cv::Rect& cursor) const {
    RelicDetail detail;
    const TileZones zones = tile_zones(frame, cursor);
    if (zones.inner.area() <= 0) {
        detail.shade = TileShade::NONE;
        return detail;
    }
    const cv::Mat inner = frame(zones.inner);
    const int iw = inner.cols;
    const int ih = inner.rows;
    const double scale = cursor.width / TEMPLATE_REFERENCE_WIDTH;
    const cv::Mat cup_zone = zones.cup.empty() ? cv::Mat() : frame(zones.cup);
    const cv::Mat bookmark_zone = zones.bookmark.empty() ? cv::Mat() : frame(zones.bookmark);
    const double threshold = tuning_.template_match_threshold;
    detail.equipped = _match_icon(cup_zone, template_cup_, scale) > threshold;
    detail.favorited = _match_icon(bookmark_zone, template_bookmark_, scale) > threshold;

    // Computed in double exactly as written: (1 - 0.55) / 2 lands a hair below
    // 0.225, which moves the patch by a pixel on some sizes.
    const double offset = (1.0 - tuning_.brightness_center_ratio) / 2.0;
    const cv::Rect patch(static_cast<int>(iw * offset), static_cast<int>(ih * offset),
                         static_cast<int>(iw * tuning_.brightness_center_ratio),
                         static_cast<int>(ih * tuning_.brightness_center_ratio));
    const cv::Rect clipped = patch & cv::Rect(0, 0, iw, ih);
    detail.brightness = clipped.area() > 0 ? cv::mean(value_channel(inner(clipped)))[0] : 0.0;

    const bool bright = detail.brightness > tuning_.brightness_threshold;
    detail.shade =
        !detail.equipped && !detail.favorited && bright ? TileShade::LIGHT : TileShade::DARK;
    return detail;
}

RelicState RelicDetector::detect_state(const cv::Mat& frame) const {
    const auto cursor = detect_cursor(frame);
    if (!cursor)
        return RelicState::UNKNOWN;
    const RelicDetail detail = inspect_tile(frame, *cursor);
    if (detail.shade == TileShade::NONE)
        return RelicState::UNKNOWN;
    if (detail.equipped && detail.favorited)
        return RelicState::DARK_FE;
    if (detail.favorited)
        return RelicState::DARK_F;
    if (detail.equipped)
        return RelicState::DARK_E;
    if (detail.shade == TileShade::LIGHT)
        return RelicState::LIGHT;
    return RelicState::DARK_O;
}

}  // namespace tessera
