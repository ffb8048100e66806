#pragma once

#include <opencv2/core.hpp>

namespace tessera {

// A ticked box of the filter dialog is bright inside, an empty one dark; the
// border is left out so that its frame does not count.
inline constexpr double CHECKBOX_THRESHOLD = 85.0;
inline constexpr double CHECKBOX_MARGIN_RATIO = 0.24;

struct CheckboxReading {
    bool checked = false;
    bool inner_empty = false;
    int inner_width = 0;
    int inner_height = 0;
    double mean_grey = 0.0;
};

// Reads one checkbox crop (8-bit BGR): checked when the mean grey level of
// its inner area is above the threshold.
CheckboxReading read_checkbox(const cv::Mat& crop);

}  // namespace tessera
