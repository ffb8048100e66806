#include "core/relic_detector/cursor_shape.h"

#include <opencv2/imgproc.hpp>

namespace tessera {

std::optional<cv::Rect> cursor_candidate(const std::vector<cv::Point>& contour,
                                         const CursorShapeLimits& limits) {
    const double area = cv::contourArea(contour);
    if (area < limits.min_area || area > limits.max_area)
        return std::nullopt;
    const cv::Rect box = cv::boundingRect(contour);
    const double aspect = box.height == 0 ? 0.0 : static_cast<double>(box.width) / box.height;
    std::vector<cv::Point> corners;
    cv::approxPolyDP(contour, corners, 0.04 * cv::arcLength(contour, true), true);
    if (corners.size() != 4)
        return std::nullopt;
    if (aspect < limits.aspect_min || aspect > limits.aspect_max)
        return std::nullopt;
    return box;
}

std::optional<cv::Rect> choose_cursor(const std::vector<cv::Rect>& candidates) {
    std::optional<cv::Rect> best;
    long long best_score = 0;
    for (const cv::Rect& box : candidates) {
        const long long score = static_cast<long long>(box.y) * 10000 + box.x;
        if (!best || score > best_score) {
            best = box;
            best_score = score;
        }
    }
    return best;
}

}  // namespace tessera
