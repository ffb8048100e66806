#include "core/ocr_engine/line_pipeline.h"

namespace tessera {

std::vector<LineReading> LinePipeline::read_lines(const std::vector<cv::Mat>& images) {
    std::vector<LineReading> out;
    out.reserve(images.size());
    for (const auto& image : images)
        out.push_back(read_line(image));
    return out;
}

}  // namespace tessera
