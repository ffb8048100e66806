#include <gtest/gtest.h>

#include <opencv2/imgcodecs.hpp>

#include "core/ocr_engine/paddle_line_recognizer.h"
#include "line_renderer.h"
#include "support/temp_roots.h"

namespace tessera {
namespace {

std::string model_path() {
    return (test::source_root() / "resources/models/ch_PP-OCRv4_rec_infer.onnx").string();
}
std::string keys_path() {
    return (test::source_root() / "resources/models/ppocr_keys_v1.txt").string();
}

TEST(PaddleLineRecognizer, ReadsRenderedLine) {
    std::string error;
    auto rec = PaddleLineRecognizer::load(model_path(), keys_path(), error);
    ASSERT_TRUE(rec) << error;
    for (int h : {16, 24, 32, 48}) {
        test::LineStyle style;
        style.line_height = h;
        cv::Mat img = test::render_line("力量+3", style);
        cv::imwrite("/tmp/ocrx/line" + std::to_string(h) + ".png", img);
        auto r = rec->read_line(img);
        ASSERT_TRUE(r.error.empty()) << r.error;
        ASSERT_EQ(r.texts.size(), 1u);
        std::cout << h << " " << r.texts[0] << " " << r.scores[0] << std::endl;
    }
}

}  // namespace
}  // namespace tessera
