#include "core/automation/frame.h"

#include <algorithm>
#include <cstdlib>
#include <opencv2/imgproc.hpp>

#include "core/automation/screen_layout.h"

namespace tessera {

ReferenceScale ReferenceScale::for_client(int width, int height) {
    return {static_cast<double>(width) / layout::BASE_WIDTH,
            static_cast<double>(height) / layout::BASE_HEIGHT};
}

platform::ScreenRect game_picture(int width, int height) {
    const long long wide = 9LL * width;
    const long long tall = 16LL * height;
    // 1366 x 768 and its like are 16:9 screens with a rounded width.
    if (std::llabs(wide - tall) <= 16LL * 2)
        return {0, 0, width, height};
    if (wide > tall) {
        const int picture_width = static_cast<int>((tall + 4) / 9);
        return {(width - picture_width) / 2, 0, picture_width, height};
    }
    const int picture_height = static_cast<int>((wide + 8) / 16);
    return {0, (height - picture_height) / 2, width, picture_height};
}

cv::Mat Frame::region(const Region& reference) const {
    return crop(pixels, scale.region(reference));
}

cv::Mat region_of(const std::optional<Frame>& frame, const Region& reference) {
    return frame ? frame->region(reference) : black_image();
}

std::vector<cv::Mat> line_crops(const std::optional<Frame>& frame, int x_start, int x_end,
                                const std::array<LineSpan, 6>& spans) {
    std::vector<cv::Mat> lines;
    lines.reserve(spans.size());
    for (const LineSpan& span : spans)
        lines.push_back(region_of(frame, {x_start, span.y_start, x_end, span.y_end}));
    return lines;
}

std::vector<cv::Mat> line_crops_in(const cv::Mat& pixels, const Region& area,
                                   const ReferenceScale& scale, int x_start, int x_end,
                                   const std::array<LineSpan, 6>& spans) {
    const Region origin = scale.region(area);
    std::vector<cv::Mat> lines;
    lines.reserve(spans.size());
    for (const LineSpan& span : spans) {
        const Region line = scale.region({x_start, span.y_start, x_end, span.y_end});
        const bool inside = line.x1 >= origin.x1 && line.y1 >= origin.y1 && line.x2 <= origin.x2 &&
                            line.y2 <= origin.y2;
        lines.push_back(inside ? crop(pixels, {line.x1 - origin.x1, line.y1 - origin.y1,
                                               line.x2 - origin.x1, line.y2 - origin.y1})
                               : cv::Mat());
    }
    return lines;
}

cv::Mat to_bgr(const platform::PixelRows& rows) {
    if (rows.width <= 0 || rows.height <= 0 || !rows.data ||
        rows.stride < std::size_t(rows.width) * 4) {
        return {};
    }
    const cv::Mat bgrx(rows.height, rows.width, CV_8UC4, const_cast<std::uint8_t*>(rows.data),
                       rows.stride);
    cv::Mat bgr;
    cv::cvtColor(bgrx, bgr, cv::COLOR_BGRA2BGR);
    return bgr;
}

cv::Mat crop(const cv::Mat& image, const Region& region) {
    const int x1 = std::clamp(region.x1, 0, image.cols);
    const int y1 = std::clamp(region.y1, 0, image.rows);
    const int x2 = std::clamp(region.x2, 0, image.cols);
    const int y2 = std::clamp(region.y2, 0, image.rows);
    if (x2 <= x1 || y2 <= y1)
        return {};
    return image(cv::Rect(x1, y1, x2 - x1, y2 - y1));
}

cv::Mat black_image() {
    return cv::Mat::zeros(100, 100, CV_8UC3);
}

}  // namespace tessera
