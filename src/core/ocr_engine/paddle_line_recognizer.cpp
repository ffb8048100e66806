#include "core/ocr_engine/paddle_line_recognizer.h"

#include <filesystem>
#include <fstream>
#include <opencv2/core/utils/logger.hpp>

#include "core/ocr_engine/line_preprocess.h"
#include "core/ocr_engine/rec_model_prep.h"

namespace tessera {

namespace {

bool read_file(const std::string& path, std::string& bytes, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "file not found: " + path;
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    const auto size = std::filesystem::file_size(path, ec);
    if (!in || ec) {
        error = "cannot read " + path;
        return false;
    }
    bytes.resize(static_cast<size_t>(size));
    if (size > 0 && !in.read(bytes.data(), static_cast<std::streamsize>(size))) {
        error = "cannot read " + path;
        return false;
    }
    return true;
}

// OpenCV logs its own import errors; we report ours, so keep it quiet meanwhile.
class QuietOpenCvLog {
  public:
    QuietOpenCvLog()
        : previous_(cv::utils::logging::setLogLevel(cv::utils::logging::LOG_LEVEL_SILENT)) {}
    ~QuietOpenCvLog() { cv::utils::logging::setLogLevel(previous_); }

  private:
    cv::utils::logging::LogLevel previous_;
};

cv::dnn::Net net_from_bytes(const std::string& bytes) {
    cv::dnn::Net net = cv::dnn::readNetFromONNX(bytes.data(), bytes.size());
    net.setPreferableBackend(cv::dnn::DNN_BACKEND_OPENCV);
    net.setPreferableTarget(cv::dnn::DNN_TARGET_CPU);
    return net;
}

}  // namespace

std::unique_ptr<PaddleLineRecognizer> PaddleLineRecognizer::load(const std::string& model_path,
                                                                 const std::string& dictionary_path,
                                                                 std::string& error) {
    return load(model_path, dictionary_path, Options{}, error);
}

std::unique_ptr<PaddleLineRecognizer> PaddleLineRecognizer::load(const std::string& model_path,
                                                                 const std::string& dictionary_path,
                                                                 const Options& options,
                                                                 std::string& error) {
    std::string model_bytes;
    std::string dictionary_text;
    if (!read_file(model_path, model_bytes, error))
        return nullptr;
    if (std::string e = check_onnx_model(model_bytes); !e.empty()) {
        error = model_path + ": " + e;
        return nullptr;
    }
    if (!read_file(dictionary_path, dictionary_text, error))
        return nullptr;
    auto characters = parse_dictionary(dictionary_text);
    if (characters.empty()) {
        error = "dictionary is empty: " + dictionary_path;
        return nullptr;
    }
    if (options.bucket_step <= 0 || options.bucket_step % 8 != 0) {
        error = "bucket step must be a positive multiple of 8";
        return nullptr;
    }

    if (options.fast_layers)
        register_fast_layers();
    std::unique_ptr<PaddleLineRecognizer> rec(new PaddleLineRecognizer(
        std::move(model_bytes), CtcDecoder(std::move(characters)), options));
    try {
        QuietOpenCvLog quiet;
        rec->dynamic_net_ = net_from_bytes(rec->model_bytes_);
        rec->dynamic_ = !rec->dynamic_net_.empty();
    } catch (const cv::Exception&) {
        rec->dynamic_ = false;  // expected on OpenCV 4.6: the prepared graphs take over
    }

    // One forward on an empty line proves that model and dictionary fit together.
    const int width = rec->bucket_width(1);
    cv::dnn::Net* net = rec->_net_for(width, error);
    if (!net)
        return nullptr;
    try {
        cv::Mat blob(std::vector<int>{1, 3, REC_HEIGHT, width}, CV_32F, cv::Scalar(0));
        net->setInput(blob);
        cv::Mat out = net->forward();
        if (out.dims != 3 || out.size[2] != rec->decoder_.class_count()) {
            error = "recognition model output (" +
                    std::to_string(out.dims == 3 ? out.size[2] : -1) +
                    " classes) does not fit the dictionary (" +
                    std::to_string(rec->decoder_.class_count()) + " classes): " + dictionary_path;
            return nullptr;
        }
    } catch (const cv::Exception& e) {
        error = std::string("recognition model cannot run: ") + e.what();
        return nullptr;
    }
    return rec;
}

PaddleLineRecognizer::PaddleLineRecognizer(std::string model_bytes, CtcDecoder decoder,
                                           const Options& options)
    : model_bytes_(std::move(model_bytes)), decoder_(std::move(decoder)), options_(options) {}

int PaddleLineRecognizer::bucket_width(int scaled) const {
    const int step = options_.bucket_step;
    const int w = std::max(scaled, 1);
    return (w + step - 1) / step * step;
}

cv::dnn::Net* PaddleLineRecognizer::_net_for(int width, std::string& error) {
    if (dynamic_)
        return &dynamic_net_;
    auto it = nets_.find(width);
    if (it != nets_.end()) {
        recent_widths_.remove(width);
        recent_widths_.push_front(width);
        return &it->second;
    }
    PreparedModel prepared =
        prepare_rec_model(model_bytes_, REC_HEIGHT, width, options_.fast_layers);
    if (!prepared.ok()) {
        error = "cannot prepare the recognition model: " + prepared.error;
        return nullptr;
    }
    try {
        QuietOpenCvLog quiet;
        cv::dnn::Net net = net_from_bytes(prepared.bytes);
        logits_ = prepared.outputs_logits;
        while (static_cast<int>(nets_.size()) >= std::max(1, options_.max_cached_widths)) {
            nets_.erase(recent_widths_.back());
            recent_widths_.pop_back();
        }
        recent_widths_.push_front(width);
        return &nets_.emplace(width, std::move(net)).first->second;
    } catch (const cv::Exception& e) {
        error = std::string("OpenCV cannot import the recognition model: ") + e.what();
        return nullptr;
    }
}

std::vector<LineReading> PaddleLineRecognizer::_run(const std::vector<cv::Mat>& lines,
                                                    const std::vector<int>& widths, int width) {
    std::vector<LineReading> readings(lines.size());
    std::string error;
    cv::dnn::Net* net = _net_for(width, error);
    if (!net) {
        for (auto& r : readings)
            r.error = error;
        return readings;
    }
    // The prepared graphs are built for batch 1, so each line is its own forward.
    for (size_t i = 0; i < lines.size(); ++i) {
        cv::Mat blob(std::vector<int>{1, 3, REC_HEIGHT, width}, CV_32F, cv::Scalar(0));
        write_line_blob(lines[i], widths[i], blob, 0);
        net->setInput(blob);
        cv::Mat out = net->forward();
        if (out.dims != 3 || out.size[2] != decoder_.class_count()) {
            readings[i].error = "unexpected recognition output shape";
            continue;
        }
        const DecodedLine decoded =
            logits_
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
