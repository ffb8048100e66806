#pragma once

#include <array>
#include <chrono>
#include <opencv2/core.hpp>
#include <optional>
#include <vector>

#include "core/automation/reference_layout.h"
#include "platform/desktop.h"

namespace tessera {

// How the 1920 x 1080 reference layout maps onto one client area, per axis.
struct ReferenceScale {
    double x = 1.0;
    double y = 1.0;

    static ReferenceScale for_client(int width, int height);
    Region region(const Region& reference) const { return scale_region(reference, x, y); }
    Point point(const Point& reference) const { return scale_point(reference, x, y); }
    friend bool operator==(const ReferenceScale&, const ReferenceScale&) = default;
};

// Where the game draws its picture in a client area of `width` x `height`:
// the whole area when its shape is 16:9 (within a pixel or so), else the
// largest 16:9 rectangle centred in it, with black bars beside or above and
// below, as the game letterboxes a 21:9 or 16:10 window.
platform::ScreenRect game_picture(int width, int height);

// One capture of the game window's client area, with the scale it was taken
// at: whatever is read from it is read at the size it really had, however
// the window changes afterwards.
struct Frame {
    cv::Mat pixels;  // 8-bit BGR, the game's picture (game_picture) of the client area
    ReferenceScale scale;
    std::chrono::steady_clock::time_point taken;

    int width() const { return pixels.cols; }
    int height() const { return pixels.rows; }
    // A reference region's pixels: a view that shares the frame's.
    cv::Mat region(const Region& reference) const;
};

// A reference region of a look that may have failed: a failed one gives
// black_image().
cv::Mat region_of(const std::optional<Frame>& frame, const Region& reference);

// The six affix line crops of a frame (black images for a failed look):
// columns x_start..x_end-1 of the reference layout, the rows of each span.
std::vector<cv::Mat> line_crops(const std::optional<Frame>& frame, int x_start, int x_end,
                                const std::array<LineSpan, 6>& spans);
// The same crops from `pixels`, the reference region `area` alone as a
// glance at `scale` gives it: pixel for pixel what line_crops cuts from a
// frame of the same screen. Lines outside `area` come back empty.
std::vector<cv::Mat> line_crops_in(const cv::Mat& pixels, const Region& area,
                                   const ReferenceScale& scale, int x_start, int x_end,
                                   const std::array<LineSpan, 6>& spans);

// Captured pixels as the 8-bit BGR image the vision code works on, converted
// in one pass; empty for rows that hold nothing.
cv::Mat to_bgr(const platform::PixelRows& rows);

// Rows y1..y2-1 and columns x1..x2-1 of `image`, clipped to it; a view that
// shares its pixels. A region outside the image gives an empty image.
cv::Mat crop(const cv::Mat& image, const Region& region);

// What a failed capture yields in place of a region: 100 x 100, all black.
cv::Mat black_image();

}  // namespace tessera
