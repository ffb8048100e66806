#pragma once

#include <opencv2/core.hpp>
#include <string>

// Renders an affix line the way the game shows it (light text on a dark,
// slightly textured ground), for accuracy tests and benchmarks. Needs a
// QGuiApplication.
namespace tessera::test {

struct LineStyle {
    std::string font_family = "Noto Sans CJK SC";
    int line_height = 24;      // px of the cut line image
    double noise_sigma = 0.0;  // grey levels of Gaussian noise
    double blur_sigma = 0.0;   // px of Gaussian blur
    int jpeg_quality = 0;      // 0: no JPEG round trip
    int width = 0;             // 0: fitted to the text plus a dark tail
    unsigned seed = 1;
};

cv::Mat render_line(const std::string& text, const LineStyle& style);

}  // namespace tessera::test
