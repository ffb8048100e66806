#include "core/automation/frame.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>

namespace tessera {

cv::Mat to_bgr(const platform::ScreenImage& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.bgrx.size() != std::size_t(image.width) * image.height * 4) {
        return {};
    }
    const cv::Mat bgrx(image.height, image.width, CV_8UC4,
                       const_cast<std::uint8_t*>(image.bgrx.data()));
    cv::Mat bgr;
    cv::cvtColor(bgrx, bgr, cv::COLOR_BGRA2BGR);
    return bgr;
}

cv::Mat crop(const cv::Mat& frame, const Region& region) {
    const int x1 = std::clamp(region.x1, 0, frame.cols);
    const int y1 = std::clamp(region.y1, 0, frame.rows);
    const int x2 = std::clamp(region.x2, 0, frame.cols);
    const int y2 = std::clamp(region.y2, 0, frame.rows);
    if (x2 <= x1 || y2 <= y1)
        return {};
    return frame(cv::Rect(x1, y1, x2 - x1, y2 - y1));
}

cv::Mat black_image() {
    return cv::Mat::zeros(100, 100, CV_8UC3);
}

}  // namespace tessera
