#include "core/ocr_engine/paddle_line_recognizer.h"

#include <filesystem>
#include <fstream>
#include <map>

#include "core/ocr_engine/line_preprocess.h"
#include "core/ocr_engine/network/rec_model_prep.h"
#include "core/utils/path_text.h"

namespace tessera {

namespace {

Result<std::string> read_file(const std::string& path) {
    using Read = Result<std::string>;
    const std::filesystem::path native = path_from_utf8(path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(native, ec))
        return Read::fail("file not found: " + path);
    std::ifstream in(native, std::ios::binary);
    const auto size = std::filesystem::file_size(native, ec);
    if (!in || ec)
        return Read::fail("cannot read " + path);
    std::string bytes(static_cast<size_t>(size), '\0');
    if (size > 0 && !in.read(bytes.data(), static_cast<std::streamsize>(size)))
        return Read::fail("cannot read " + path);
    return Read::ok(std::move(bytes));
}

}  // namespace

Result<std::unique_ptr<PaddleLineRecognizer>> PaddleLineRecognizer::load(
    const std::string& model_path, const std::string& dictionary_path) {
    return load(model_path, dictionary_path, Options{});
}

Result<std::unique_ptr<PaddleLineRecognizer>> PaddleLineRecognizer::load(
    const std::string& model_path, const std::string& dictionary_path, const Options& options) {
    using Loaded = Result<std::unique_ptr<PaddleLineRecognizer>>;
    const Result<std::string> model_bytes = read_file(model_path);
    if (!model_bytes)
        return Loaded::fail(model_bytes.error());
    if (const Result<void> checked = check_onnx_model(*model_bytes); !checked)
        return Loaded::fail(model_path + ": " + checked.error());
    const Result<std::string> dictionary_text = read_file(dictionary_path);
    if (!dictionary_text)
        return Loaded::fail(dictionary_text.error());
    auto characters = parse_dictionary(*dictionary_text);
    if (characters.empty())
        return Loaded::fail("dictionary is empty: " + dictionary_path);
    if (options.bucket_step <= 0 || options.bucket_step % 8 != 0)
        return Loaded::fail("bucket step must be a positive multiple of 8");

    Result<std::unique_ptr<RecNetwork>> network =
        RecNetwork::load(*model_bytes, REC_HEIGHT, {options.fast_layers});
    if (!network)
        return Loaded::fail(network.error());
    std::unique_ptr<PaddleLineRecognizer> rec(
        new PaddleLineRecognizer(std::move(*network), CtcDecoder(std::move(characters)), options));

    // One forward on an empty line proves that model and dictionary fit together.
    const int width = rec->bucket_width(1);
    try {
        cv::Mat blob(std::vector<int>{1, 3, REC_HEIGHT, width}, CV_32F, cv::Scalar(0));
        cv::Mat out = rec->network_->forward(blob);
        if (out.dims != 3 || out.size[2] != rec->decoder_.class_count()) {
            return Loaded::fail(
                "recognition model output (" + std::to_string(out.dims == 3 ? out.size[2] : -1) +
                " classes) does not fit the dictionary (" +
                std::to_string(rec->decoder_.class_count()) + " classes): " + dictionary_path);
        }
    } catch (const cv::Exception& e) {
        return Loaded::fail(std::string("recognition model cannot run: ") + e.what());
    }
    return Loaded::ok(std::move(rec));
}

PaddleLineRecognizer::PaddleLineRecognizer(std::unique_ptr<RecNetwork> network, CtcDecoder decoder,
                                           const Options& options)
    : network_(std::move(network)), decoder_(std::move(decoder)), options_(options) {}

int PaddleLineRecognizer::bucket_width(int scaled) const {
    const int step = options_.bucket_step;
    const int w = std::max(scaled, 1);
    return (w + step - 1) / step * step;
}

std::vector<LineReading> PaddleLineRecognizer::_run(const std::vector<cv::Mat>& lines,
                                                    const std::vector<int>& widths, int width) {
    std::vector<LineReading> readings(lines.size());
    // The prepared graph is built for batch 1, so each line is its own forward.
    for (size_t i = 0; i < lines.size(); ++i) {
        cv::Mat blob(std::vector<int>{1, 3, REC_HEIGHT, width}, CV_32F, cv::Scalar(0));
        write_line_blob(lines[i], widths[i], blob, 0);
        cv::Mat out = network_->forward(blob);
        if (out.dims != 3 || out.size[2] != decoder_.class_count()) {
            readings[i].error = "unexpected recognition output shape";
            continue;
        }
        const DecodedLine decoded =
            network_->outputs_logits()
                ? decoder_.decode_logits(out.ptr<float>(), out.size[1], out.size[2], out.size[2])
                : decoder_.decode(out.ptr<float>(), out.size[1], out.size[2], out.size[2]);
        if (!decoded.text.empty()) {
            readings[i].texts.push_back(decoded.text);
            readings[i].scores.push_back(decoded.score);
        }
    }
    return readings;
}

LineReading PaddleLineRecognizer::read_line(const cv::Mat& image) {
    return read_lines({image}).front();
}

std::vector<LineReading> PaddleLineRecognizer::read_lines(const std::vector<cv::Mat>& images) {
    std::vector<LineReading> readings(images.size());
    // Group the filled lines by bucket width.
    std::map<int, std::vector<size_t>> by_width;
    std::vector<cv::Mat> trimmed(images.size());
    std::vector<int> widths(images.size(), 0);
    for (size_t i = 0; i < images.size(); ++i) {
        if (images[i].empty())
            continue;  // nothing to read
        cv::Mat bgr = to_bgr(images[i]);
        if (bgr.empty()) {
            readings[i].error = "unsupported image format (8-bit grey, BGR or BGRA expected)";
            continue;
        }
        const cv::Rect cols = text_columns(bgr);
        if (cols.empty())
            continue;  // no column stands out: an empty line
        trimmed[i] = bgr(cols);
        widths[i] = scaled_width(trimmed[i].size());
        by_width[bucket_width(widths[i])].push_back(i);
    }
    std::lock_guard<std::mutex> guard(mutex_);
    for (const auto& [width, indices] : by_width) {
        std::vector<cv::Mat> lines;
        std::vector<int> line_widths;
        for (size_t i : indices) {
            lines.push_back(trimmed[i]);
            line_widths.push_back(widths[i]);
        }
        try {
            auto out = _run(lines, line_widths, width);
            for (size_t k = 0; k < indices.size(); ++k)
                readings[indices[k]] = std::move(out[k]);
        } catch (const cv::Exception& e) {
            for (size_t i : indices)
                readings[i].error = std::string("recognition failed: ") + e.what();
        }
    }
    return readings;
}

}  // namespace tessera
