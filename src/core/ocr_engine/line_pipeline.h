#pragma once

#include <opencv2/core.hpp>
#include <string>
#include <vector>

// What the OCR engine needs from a recogniser: the whole image read as one
// text line, without detection or direction classification.
namespace tessera {

struct LineReading {
    std::vector<std::string> texts;  // empty when nothing was recognised
    std::vector<double> scores;      // parallel to texts, 0 to 1
    std::string error;               // non-empty when the read failed
};

class LinePipeline {
  public:
    virtual ~LinePipeline() = default;
    virtual LineReading read_line(const cv::Mat& bgr) = 0;
    // Several lines at once; a recogniser that can batch them overrides this.
    virtual std::vector<LineReading> read_lines(const std::vector<cv::Mat>& images);
};

}  // namespace tessera
