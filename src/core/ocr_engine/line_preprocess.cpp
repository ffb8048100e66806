#include "core/ocr_engine/line_preprocess.h"

#include <algorithm>
#include <cmath>
#include <opencv2/imgproc.hpp>

namespace tessera {

cv::Mat to_bgr(const cv::Mat& image) {
    if (image.empty() || image.depth() != CV_8U)
        return {};
    cv::Mat out;
    switch (image.channels()) {
        case 1:
            cv::cvtColor(image, out, cv::COLOR_GRAY2BGR);
            return out;
        case 3:
            return image;
        case 4:
            cv::cvtColor(image, out, cv::COLOR_BGRA2BGR);
            return out;
        default:
            return {};
    }
}

cv::Rect text_columns(const cv::Mat& bgr, int contrast) {
    if (bgr.empty())
        return {};
    cv::Mat grey;
    cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);

    int histogram[256] = {0};
    for (int y = 0; y < grey.rows; ++y) {
        const uchar* row = grey.ptr<uchar>(y);
        for (int x = 0; x < grey.cols; ++x)
            ++histogram[row[x]];
    }
    const long half = (static_cast<long>(grey.total()) + 1) / 2;
    int median = 0;
    for (long seen = 0; median < 256; ++median) {
        seen += histogram[median];
        if (seen >= half)
            break;
    }

    cv::Mat col_max;
    cv::Mat col_min;
    cv::reduce(grey, col_max, 0, cv::REDUCE_MAX);
    cv::reduce(grey, col_min, 0, cv::REDUCE_MIN);
    auto span = [&](bool light_text) {
        int first = -1;
        int last = -1;
        for (int x = 0; x < grey.cols; ++x) {
            const int v =
                light_text ? col_max.at<uchar>(0, x) - median : median - col_min.at<uchar>(0, x);
            if (v >= contrast) {
                if (first < 0)
                    first = x;
                last = x;
            }
        }
        return std::make_pair(first, last);
    };
    auto [first, last] = span(true);
    if (first < 0)
        std::tie(first, last) = span(false);
    if (first < 0)
        return {};
    const int margin = grey.rows / 4;
    const int x0 = std::max(0, first - margin);
    const int x1 = std::min(grey.cols, last + 1 + margin);
    return cv::Rect(x0, 0, x1 - x0, grey.rows);
}

int scaled_width(const cv::Size& size) {
    if (size.height <= 0 || size.width <= 0)
        return 0;
    const double ratio = static_cast<double>(size.width) / size.height;
    const int w = static_cast<int>(std::ceil(REC_HEIGHT * ratio));
    return std::clamp(w, 1, REC_MAX_WIDTH);
}

void write_line_blob(const cv::Mat& bgr_line, int width, cv::Mat& blob, int n) {
    const int blob_width = blob.size[3];
    width = std::min(width, blob_width);
    cv::Mat resized;
    cv::resize(bgr_line, resized, cv::Size(width, REC_HEIGHT), 0, 0, cv::INTER_LINEAR);
    const size_t plane = static_cast<size_t>(REC_HEIGHT) * blob_width;
    float* base = blob.ptr<float>() + static_cast<size_t>(n) * 3 * plane;
    for (int y = 0; y < REC_HEIGHT; ++y) {
        const uchar* src = resized.ptr<uchar>(y);
        float* dst[3] = {base + y * blob_width, base + plane + y * blob_width,
                         base + 2 * plane + y * blob_width};
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c)
                dst[c][x] = src[3 * x + c] / 127.5f - 1.0f;
        }
    }
}

}  // namespace tessera
