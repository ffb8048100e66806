#include "core/automation/checkbox_reader.h"

#include <opencv2/imgproc.hpp>

namespace tessera {

CheckboxReading read_checkbox(const cv::Mat& crop) {
    CheckboxReading reading;
    const int w = crop.cols;
    const int h = crop.rows;
    const int margin_h = static_cast<int>(h * CHECKBOX_MARGIN_RATIO);
    const int margin_w = static_cast<int>(w * CHECKBOX_MARGIN_RATIO);
    reading.inner_width = std::max(0, w - 2 * margin_w);
    reading.inner_height = std::max(0, h - 2 * margin_h);
    if (crop.empty() || reading.inner_width == 0 || reading.inner_height == 0) {
        reading.inner_empty = true;
        return reading;
    }
    cv::Mat grey;
    cv::cvtColor(crop(cv::Rect(margin_w, margin_h, reading.inner_width, reading.inner_height)),
                 grey, cv::COLOR_BGR2GRAY);
    reading.mean_grey = cv::mean(grey)[0];
    reading.checked = reading.mean_grey > CHECKBOX_THRESHOLD;
    return reading;
}

}  // namespace tessera
