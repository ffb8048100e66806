// The PP-OCR recogniser on OpenCV dnn: graph preparation, decoding, trimming
// and what it does with images and model files that are not as expected.
#include <gtest/gtest.h>
#include <onnx/onnx_pb.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <opencv2/imgproc.hpp>
#include <sstream>

#include "core/ocr_engine/ctc_decoder.h"
#include "core/ocr_engine/line_preprocess.h"
#include "core/ocr_engine/network/rec_model_prep.h"
#include "core/ocr_engine/network/simd_dispatch.h"
#include "core/ocr_engine/paddle_line_recognizer.h"
#include "line_renderer.h"
#include "support/game_text.h"
#include "support/temp_roots.h"

namespace tessera {
namespace {

std::string model_path() {
    return (test::source_root() / "resources/models/ch_PP-OCRv4_rec_infer.onnx").string();
}
std::string keys_path() {
    return (test::source_root() / "resources/models/ppocr_keys_v1.txt").string();
}

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(CtcDecoder, CollapsesRepeatsAndDropsBlanks) {
    const CtcDecoder decoder({"甲", "乙", "+", "3"});  // classes: 0 blank, 1..4, 5 space
    const int classes = decoder.class_count();
    ASSERT_EQ(classes, 6);
    // Best class per step: 1 1 0 1 2 5 3 3 0 -> 甲 甲 乙 ␠ +
    const std::vector<std::pair<int, float>> steps = {{1, 0.9f}, {1, 0.5f}, {0, 0.99f},
                                                      {1, 0.7f}, {2, 0.6f}, {5, 0.8f},
                                                      {3, 1.0f}, {3, 0.2f}, {0, 0.9f}};
    std::vector<float> probs(steps.size() * 8, 0.0f);  // stride 8 > classes
    for (size_t t = 0; t < steps.size(); ++t) {
        for (int c = 0; c < classes; ++c)
            probs[t * 8 + c] = (1.0f - steps[t].second) / (classes - 1);
        probs[t * 8 + steps[t].first] = steps[t].second;
    }
    const DecodedLine line =
        decoder.decode(probs.data(), static_cast<int>(steps.size()), classes, 8);
    EXPECT_EQ(line.text, "甲甲乙 +");
    EXPECT_NEAR(line.score, (0.9 + 0.7 + 0.6 + 0.8 + 1.0) / 5, 1e-6);
    EXPECT_EQ(decoder.decode(probs.data(), 0, classes, 8).score, 0.0);
    // From logits (any per-step offset): same text, same probabilities.
    std::vector<float> logits(probs.size());
    for (size_t i = 0; i < probs.size(); ++i)
        logits[i] = std::log(std::max(probs[i], 1e-30f)) + 3.0f * (i / 8);
    const DecodedLine from_logits =
        decoder.decode_logits(logits.data(), static_cast<int>(steps.size()), classes, 8);
    EXPECT_EQ(from_logits.text, line.text);
    EXPECT_NEAR(from_logits.score, line.score, 1e-5);
    EXPECT_EQ(parse_dictionary("\xEF\xBB\xBF"
                               "a\r\nb\n\nc"),
              (std::vector<std::string>{"a", "b", "", "c"}));
}

TEST(CtcDecoder, TakesTheFirstBestClassAcrossTheRow) {
    // Rows longer than the decoder's sixteen-lane blocks: the best class in
    // the first block, on a block edge, in the tail, and tied (the first wins).
    std::vector<std::string> characters;
    for (int i = 0; i < 40; ++i)
        characters.push_back("c" + std::to_string(i));
    const CtcDecoder decoder(characters);
    const int classes = decoder.class_count();  // 42: blank, 40 characters, space
    const std::vector<std::pair<std::vector<int>, std::string>> cases = {
        {{3}, "c2"}, {{16}, "c15"},   {{31}, "c30"},     {{32}, "c31"},    {{40}, "c39"},
        {{41}, " "}, {{20, 5}, "c4"}, {{33, 40}, "c32"}, {{17, 16}, "c15"}};
    for (const auto& [best, text] : cases) {
        SCOPED_TRACE(text);
        std::vector<float> row(classes, -1.0f);
        for (int c : best)
            row[c] = 4.0f;
        EXPECT_EQ(decoder.decode_logits(row.data(), 1, classes, classes).text, text);
    }
}

TEST(LinePreprocess, TrimsToTextColumnsWithMargin) {
    cv::Mat line(20, 200, CV_8UC3, cv::Scalar(20, 20, 20));
    line(cv::Rect(50, 5, 30, 10)).setTo(cv::Scalar(200, 200, 200));
    EXPECT_EQ(text_columns(line), cv::Rect(45, 0, 40, 20));  // margin 20 / 4 = 5
    // Faint marks within 45 grey levels of the median are ground, not text.
    cv::Mat faint(20, 200, CV_8UC3, cv::Scalar(20, 20, 20));
    faint(cv::Rect(10, 5, 30, 10)).setTo(cv::Scalar(60, 60, 60));
    EXPECT_TRUE(text_columns(faint).empty());
    // Dark text on a light ground, at the image edge: the margin is clipped.
    cv::Mat dark(20, 100, CV_8UC3, cv::Scalar(230, 230, 230));
    dark(cv::Rect(0, 5, 10, 10)).setTo(cv::Scalar(10, 10, 10));
    EXPECT_EQ(text_columns(dark), cv::Rect(0, 0, 15, 20));
    EXPECT_EQ(scaled_width(cv::Size(100, 24)), 200);
    EXPECT_EQ(scaled_width(cv::Size(101, 24)), 202);  // rounded up, as PP-OCR does
    EXPECT_EQ(scaled_width(cv::Size(100000, 10)), REC_MAX_WIDTH);
}

TEST(RecModelPrep, OneGraphForEveryWidth) {
    const Result<PreparedModel> prepared = prepare_rec_model(read_bytes(model_path()), 48, 320);
    ASSERT_TRUE(prepared) << prepared.error();
    onnx::ModelProto model;
    ASSERT_TRUE(model.ParseFromString(prepared->bytes));
    const auto& dims = model.graph().input(0).type().tensor_type().shape().dim();
    ASSERT_EQ(dims.size(), 4);
    EXPECT_EQ(dims[0].dim_value(), 1);
    EXPECT_EQ(dims[2].dim_value(), 48);
    EXPECT_EQ(dims[3].dim_value(), 320);
    std::map<std::string, std::vector<int64_t>> constants;
    for (const auto& node : model.graph().node()) {
        if (node.op_type() == "Constant" && node.attribute(0).t().data_type() == 7) {
            const auto& t = node.attribute(0).t();
            constants[node.output(0)] = {t.int64_data().begin(), t.int64_data().end()};
        }
    }
    int reshapes = 0, affine = 0, norms = 0;
    for (const auto& node : model.graph().node()) {
        EXPECT_NE(node.op_type(), "Shape") << "the Shape arithmetic is gone";
        EXPECT_NE(node.op_type(), "Squeeze");
        affine += node.op_type() == "TesseraLastAxisAffine";
        norms += node.op_type() == "TesseraLayerNorm";
        EXPECT_NE(node.op_type(), "ReduceMean");
        if (node.op_type() != "Reshape")
            continue;
        ++reshapes;
        ASSERT_TRUE(constants.count(node.input(1))) << node.name();
        const auto& target = constants[node.input(1)];
        EXPECT_LE(std::count(target.begin(), target.end(), -1), 1) << node.name();
    }
    EXPECT_EQ(reshapes, 6);
    EXPECT_EQ(norms, 5);
    EXPECT_EQ(affine, 9);  // the biases after MatMul
    EXPECT_FALSE(prepare_rec_model(read_bytes(model_path()), 48, 100));  // not a multiple of 8
    EXPECT_FALSE(prepare_rec_model("garbage", 48, 320));
}

class RecognizerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        auto loaded = PaddleLineRecognizer::load(model_path(), keys_path());
        ASSERT_TRUE(loaded) << loaded.error();
        recognizer_ = loaded->release();
    }
    static void TearDownTestSuite() {
        delete recognizer_;
        recognizer_ = nullptr;
    }
    static std::string read(const cv::Mat& image) {
        const LineReading r = recognizer_->read_line(image);
        EXPECT_TRUE(r.error.empty()) << r.error;
        return r.texts.empty() ? "" : r.texts.front();
    }
    static PaddleLineRecognizer* recognizer_;
};
PaddleLineRecognizer* RecognizerTest::recognizer_ = nullptr;

TEST_F(RecognizerTest, ReadsAtEveryLineHeight) {
    EXPECT_FALSE(recognizer_->uses_dynamic_graph());  // OpenCV 4.6: the prepared graphs
    for (int h : {16, 24, 32, 48}) {
        test::LineStyle style;
        style.line_height = h;
        EXPECT_EQ(read(test::render_line(test::affix_entry(7033200), style)),
                  test::affix_entry(7033200))
            << h;
    }
}

TEST_F(RecognizerTest, OddImages) {
    test::LineStyle style;
    const std::string strength = test::affix_entry(7000302);
    const cv::Mat bgr = test::render_line(strength, style);
    cv::Mat grey, bgra;
    cv::cvtColor(bgr, grey, cv::COLOR_BGR2GRAY);
    cv::cvtColor(bgr, bgra, cv::COLOR_BGR2BGRA);
    EXPECT_EQ(read(grey), strength);
    EXPECT_EQ(read(bgra), strength);
    EXPECT_EQ(read(cv::Mat()), "");
    EXPECT_EQ(read(cv::Mat(1, 1, CV_8UC3, cv::Scalar(255, 255, 255))), "");
    EXPECT_EQ(read(cv::Mat(24, 300, CV_8UC3, cv::Scalar(30, 30, 30))), "");

    // 10000 px wide: text at the start only, then text at both ends, which
    // leaves the whole width after trimming and is squeezed to the maximum.
    style.width = 10000;
    EXPECT_EQ(read(test::render_line(strength, style)), strength);
    cv::Mat both = test::render_line(strength, style);
    cv::Mat tail = test::render_line(test::affix_entry(7000401), test::LineStyle{});
    tail.copyTo(both(cv::Rect(both.cols - tail.cols, 0, tail.cols, tail.rows)));
    const LineReading wide = recognizer_->read_line(both);
    EXPECT_TRUE(wide.error.empty()) << wide.error;

    const LineReading wrong = recognizer_->read_line(cv::Mat(24, 100, CV_16UC3, cv::Scalar(0)));
    EXPECT_FALSE(wrong.error.empty());
}

TEST_F(RecognizerTest, BatchedReadsMatchSingleReads) {
    std::vector<cv::Mat> lines;
    // The longest one-line effect among them.
    std::vector<std::string> texts = {test::affix_entry(7000302), test::affix_entry(7001400), "",
                                      test::affix_entry(7034400)};
    for (const auto& t : texts)
        lines.push_back(t.empty() ? cv::Mat(24, 300, CV_8UC3, cv::Scalar(20, 20, 20))
                                  : test::render_line(t, {}));
    const auto batch = recognizer_->read_lines(lines);
    ASSERT_EQ(batch.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const LineReading single = recognizer_->read_line(lines[i]);
        EXPECT_EQ(batch[i].texts, single.texts) << i;
        ASSERT_EQ(batch[i].scores.size(), single.scores.size());
        for (size_t k = 0; k < single.scores.size(); ++k)
            EXPECT_NEAR(batch[i].scores[k], single.scores[k], 1e-4);
        EXPECT_EQ(batch[i].texts.empty() ? "" : batch[i].texts.front(), texts[i]);
    }
}

TEST(FastLayers, MatchOpenCvReferenceAtEveryWidth) {
    // Our layers against OpenCV's own, on the same input: the class
    // probabilities agree to float rounding. Both nets re-shape from one width
    // to the next and back, which must leave nothing of the earlier width.
    register_rec_layers();
    const std::string bytes = read_bytes(model_path());
    const Result<PreparedModel> ref = prepare_rec_model(bytes, 48, 320, false);
    const Result<PreparedModel> fast = prepare_rec_model(bytes, 48, 320, true);
    ASSERT_TRUE(ref && fast);
    ASSERT_TRUE(fast->outputs_logits);
    cv::dnn::Net ref_net = cv::dnn::readNetFromONNX(ref->bytes.data(), ref->bytes.size());
    cv::dnn::Net fast_net = cv::dnn::readNetFromONNX(fast->bytes.data(), fast->bytes.size());
    const cv::Mat line = test::render_line(test::affix_entry(7270100), {});
    std::map<int, cv::Mat> reference;
    const SimdLevel own = simd_level();
    // Every SIMD path of ours (104 px leaves partial tiles everywhere; at
    // 196 px the 5 x 5 depthwise rows end one column into a register, less
    // than their padding).
    for (int level = static_cast<int>(own); level >= 0; --level) {
        set_simd_level(static_cast<SimdLevel>(level));
        SCOPED_TRACE(simd_level_name(simd_level()));
        std::map<int, cv::Mat> first;
        for (int width : {96, 1920, 104, 196, 352, 96}) {
            SCOPED_TRACE(width);
            cv::Mat blob(std::vector<int>{1, 3, 48, width}, CV_32F, cv::Scalar(0));
            write_line_blob(line(text_columns(line)),
                            std::min(width, scaled_width(text_columns(line).size())), blob, 0);
            if (!reference.count(width)) {
                ref_net.setInput(blob);
                reference[width] = ref_net.forward().clone();
            }
            const cv::Mat& a = reference[width];
            fast_net.setInput(blob);
            cv::Mat b = fast_net.forward().clone();
            ASSERT_EQ(b.size[1], width / 8);
            // Softmax over the classes of each step, to compare with the reference.
            const int classes = b.size[2];
            cv::Mat rows(static_cast<int>(b.total()) / classes, classes, CV_32F, b.ptr<float>());
            for (int r = 0; r < rows.rows; ++r) {
                cv::Mat row = rows.row(r);
                double max_value;
                cv::minMaxLoc(row, nullptr, &max_value);
                cv::exp(row - max_value, row);
                row /= cv::sum(row)[0];
            }
            ASSERT_EQ(a.total(), b.total());
            EXPECT_LT(cv::norm(a, b, cv::NORM_INF), 1e-4);
            if (first.count(width)) {
                EXPECT_EQ(cv::norm(first[width], b, cv::NORM_INF), 0.0)
                    << "same width, same result";
            }
            first[width] = b;
        }
    }
    set_simd_level(own);
}

TEST(FastLayers, RewriteTheBackbone) {
    register_rec_layers();
    const Result<PreparedModel> fast = prepare_rec_model(read_bytes(model_path()), 48, 320, true);
    onnx::ModelProto model;
    ASSERT_TRUE(model.ParseFromString(fast->bytes));
    int depthwise = 0, pointwise = 0, conv1x1 = 0, hard_swish = 0, linear = 0, attention = 0,
        softmax = 0, sigmoid = 0, row_conv = 0, opencv_conv = 0, left_to_opencv = 0;
    for (const auto& node : model.graph().node()) {
        const std::string& op = node.op_type();
        row_conv += op == "TesseraRowConv";
        opencv_conv += op == "Conv";
        // Batch norms folded into the convolutions; the rest runs as our layers.
        for (const char* slow :
             {"BatchNormalization", "GlobalAveragePool", "AveragePool", "Transpose", "Mul"})
            left_to_opencv += op == slow;
        depthwise += node.op_type() == "TesseraDepthwiseConv";
        pointwise += node.op_type() == "TesseraPointwise";
        conv1x1 += node.op_type() == "TesseraConv1x1";
        hard_swish += node.op_type() == "Clip";
        linear += node.op_type() == "TesseraLinear";
        attention += node.op_type() == "TesseraAttention";
        softmax += node.op_type() == "Softmax";
        sigmoid += node.op_type() == "Sigmoid";
    }
    // Every depthwise layer but the 3 x 3 one with a horizontal stride.
    EXPECT_EQ(depthwise, 13);
    // Each chain lands in the epilogue of our convolutions, or after that
    // one depthwise layer in its own.
    EXPECT_EQ(pointwise, 1);
    EXPECT_GT(conv1x1, 20);
    EXPECT_LT(hard_swish, 5);  // the hard-swish chains are folded in
    EXPECT_EQ(linear, 9);      // the neck's projections and the head, with their biases
    // The two attention blocks, their softmax included (the head's is dropped).
    EXPECT_EQ(attention, 2);
    EXPECT_EQ(softmax, 0);
    EXPECT_EQ(sigmoid, 0);  // the neck's swishes are one layer each
    EXPECT_EQ(row_conv, 2);  // the neck's two 1 x 3 convolutions
    // The stem and the strided depthwise convolution, where OpenCV's kernels are as fast.
    EXPECT_EQ(opencv_conv, 2);
    EXPECT_EQ(left_to_opencv, 0);
}

class BadModelTest : public test::TempRootsTest {};

TEST_F(BadModelTest, ClearErrors) {
    const std::string bytes = read_bytes(model_path());
    const auto dir = app_root();
    struct Case {
        std::string name;
        std::string content;
        std::string expected;
    } cases[] = {
        {"truncated.onnx", bytes.substr(0, bytes.size() / 2), "not an ONNX model"},
        {"text.onnx", "this is not a model\n", "not an ONNX model"},
        {"empty.onnx", "", "model file is empty"},
    };
    for (const auto& c : cases) {
        write_text(dir / c.name, c.content);
        const auto loaded = PaddleLineRecognizer::load((dir / c.name).string(), keys_path());
        EXPECT_FALSE(loaded) << c.name;
        EXPECT_NE(loaded.error().find(c.expected), std::string::npos)
            << c.name << ": " << loaded.error();
    }
    const auto missing = PaddleLineRecognizer::load((dir / "missing.onnx").string(), keys_path());
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.error().find("file not found"), std::string::npos) << missing.error();
    // A dictionary that does not fit the model's classes.
    write_text(dir / "keys.txt", "a\nb\n");
    const auto unfit = PaddleLineRecognizer::load(model_path(), (dir / "keys.txt").string());
    EXPECT_FALSE(unfit);
    EXPECT_NE(unfit.error().find("does not fit the dictionary"), std::string::npos)
        << unfit.error();
}

}  // namespace
}  // namespace tessera
