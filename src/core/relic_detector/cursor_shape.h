#pragma once

#include <opencv2/core.hpp>
#include <optional>
#include <vector>

namespace tessera {

struct CursorShapeLimits {
    double min_area = 500;
    double max_area = 40000;
    double aspect_min = 0.85;
    double aspect_max = 1.15;
};

// The bounding box of `contour` when it looks like the selection cursor: an
// area within the limits (inclusive), four corners after polygon
// approximation, and a near-square bounding box.
std::optional<cv::Rect> cursor_candidate(const std::vector<cv::Point>& contour,
                                         const CursorShapeLimits& limits);

// Of the candidates, the lowest one, and on one row the rightmost: the frames
// around relics marked earlier sit higher up or further left. Ties keep the
// first. Empty input gives absent.
std::optional<cv::Rect> choose_cursor(const std::vector<cv::Rect>& candidates);

}  // namespace tessera
