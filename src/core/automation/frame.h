#pragma once

#include <opencv2/core.hpp>

#include "core/automation/reference_layout.h"
#include "platform/desktop.h"

namespace tessera {

// A captured screen image as the 8-bit BGR image the vision code works on.
cv::Mat to_bgr(const platform::ScreenImage& image);

// Rows y1..y2-1 and columns x1..x2-1 of `frame`, clipped to it; a view that
// shares the frame's pixels. A region outside the frame gives an empty image.
cv::Mat crop(const cv::Mat& frame, const Region& region);

// What a failed capture yields in place of a region: 100 x 100, all black.
cv::Mat black_image();

}  // namespace tessera
