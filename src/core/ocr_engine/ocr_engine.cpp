#include "core/ocr_engine/ocr_engine.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <opencv2/imgproc.hpp>
#include <stdexcept>

#include "core/ocr_engine/paddle_line_recognizer.h"
#include "core/ocr_engine/utf8_text.h"
#include "core/utils/console.h"
#include "core/utils/path_text.h"
#include "core/utils/paths.h"

namespace tessera {

namespace {

double elapsed_ms(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - since)
        .count();
}

std::string join_texts(const LineReading& reading) {
    std::string joined;
    for (const auto& t : reading.texts)
        joined += t;
    return strip_utf8(joined);
}

// Builds the recogniser from the shipped model files, printing the start-up
// lines. Only line recognition is ever used, so the detection and direction
// models are not loaded (and not claimed in the parameter line).
std::unique_ptr<LinePipeline> build_pipeline() {
    ConsoleLine() << "正在加载OCR模型...";
    const std::string rec_path = get_resource_path("resources/models/ch_PP-OCRv4_rec_infer.onnx");
    const std::string keys_path = get_resource_path("resources/models/ppocr_keys_v1.txt");
    std::error_code ec;
    if (!std::filesystem::exists(path_from_utf8(rec_path), ec)) {
        // No model can be fetched at run time, so a missing file ends here.
        throw std::runtime_error("未找到识别模型文件: " + rec_path);
    }
    ConsoleLine() << "使用本地模型配置: {'Rec.model_path': '" << rec_path << "'}";
    Result<std::unique_ptr<PaddleLineRecognizer>> recognizer =
        PaddleLineRecognizer::load(rec_path, keys_path);
    if (!recognizer)
        throw std::runtime_error(recognizer.error());
    ConsoleLine() << "OCR模型加载完成";
    return std::move(*recognizer);
}

}  // namespace

platform::Result<OCREngine*> OCREngine::load() {
    static std::mutex build_mutex;
    static std::unique_ptr<OCREngine> engine;
    std::lock_guard<std::mutex> guard(build_mutex);
    if (engine)
        return platform::Result<OCREngine*>::ok(engine.get());
    try {
        engine = std::make_unique<OCREngine>(build_pipeline());
    } catch (const std::exception& e) {
        ConsoleLine() << "[错误] OCR模型加载失败: " << e.what();
        return platform::Result<OCREngine*>::fail(e.what());
    }
    return platform::Result<OCREngine*>::ok(engine.get());
}

OCREngine& OCREngine::instance() {
    const auto engine = load();
    if (!engine)
        throw std::runtime_error(engine.error());
    return **engine;
}

OCREngine::OCREngine(std::unique_ptr<LinePipeline> pipeline) : pipeline_(std::move(pipeline)) {
    if (!CORRECTION_CONFIG.enabled)
        return;
    ConsoleLine() << "正在加载词条库...";
    if (const Result<void> built = _build_corrector(RelicMode::NORMAL); !built) {
        ConsoleLine() << "[警告] 词条库加载失败: " << built.error()
                      << "\n将继续使用OCR结果，不进行纠错";
        return;
    }
    ConsoleLine() << "词条库加载完成 (共" << corrector_->entries().size() << "条)";
}

Result<void> OCREngine::_build_corrector(RelicMode mode) {
    VocabularyLoader loader(get_resource_path(CORRECTION_CONFIG.data_dir), mode);
    if (!loader.ok())
        return Result<void>::fail(loader.error());
    // Taken before the read: a change during it is seen on the next read.
    const UserVocabularyStamp stamp = user_vocabulary_stamp(mode);
    std::vector<std::string> entries = loader.entries();
    const UserVocabulary user = read_user_vocabulary(mode, entries);
    for (const auto& warning : user.warnings)
        ConsoleLine() << warning;
    entries.insert(entries.end(), user.entries.begin(), user.entries.end());
    corrector_ = std::make_shared<EntryCorrector>(std::move(entries),
                                                  CORRECTION_CONFIG.similarity_threshold);
    current_mode_ = mode;
    signs_ = loader.signs();
    user_stamp_ = stamp;
    if (!user.entries.empty())
        ConsoleLine() << "[信息] 已加载用户词条 " << user.entries.size() << " 条";
    return Result<void>::ok();
}

OCREngine::~OCREngine() = default;

std::unique_lock<std::recursive_mutex> OCREngine::lock() const {
    return std::unique_lock<std::recursive_mutex>(mutex_);
}

std::optional<RelicMode> OCREngine::current_mode() const {
    auto guard = lock();
    return current_mode_;
}

std::shared_ptr<const EntryCorrector> OCREngine::corrector() const {
    auto guard = lock();
    return corrector_;
}

bool OCREngine::load_vocabulary(RelicMode mode) {
    auto guard = lock();
    if (const Result<void> built = _build_corrector(mode); !built) {
        ConsoleLine() << "[错误] 词条库加载失败: " << built.error();
        return false;
    }
    ConsoleLine() << "词条库加载完成 (共" << corrector_->entries().size() << "条)";
    return true;
}

bool OCREngine::is_blank_line(const cv::Mat& image, double variance_threshold) const {
    if (image.empty())
        return true;
    cv::Mat grey;
    if (image.channels() == 3) {
        cv::cvtColor(image, grey, cv::COLOR_BGR2GRAY);
    } else if (image.channels() == 4) {
        cv::cvtColor(image, grey, cv::COLOR_BGRA2GRAY);
    } else {
        grey = image;
    }
    if (grey.channels() != 1)
        return true;  // nothing we can read text from
    cv::Scalar mean;
    cv::Scalar stddev;
    cv::meanStdDev(grey, mean, stddev);  // population deviation
    return stddev[0] * stddev[0] < variance_threshold;
}

LineReading OCREngine::_read(const cv::Mat& image) {
    try {
        return pipeline_->read_line(image);
    } catch (const std::exception& e) {
        LineReading failed;
        failed.error = e.what();
        return failed;
    }
}

std::pair<std::string, double> OCREngine::recognize_single_line(const cv::Mat& image,
                                                                LineReadCache* cache) {
    auto guard = lock();
    try {
        if (is_blank_line(image)) {
            ConsoleLine() << "[单行OCR] 检测到空行（方差过低），跳过";
            return {"", 0.0};
        }
        const auto start = std::chrono::steady_clock::now();
        const LineReading reading =
            cache ? cache->read(image, [this](const cv::Mat& line) { return _read(line); })
                  : _read(image);
        ConsoleLine() << "[OCR耗时] recognize_single_line: " << fixed(elapsed_ms(start), 1) << "ms";
        if (!reading.error.empty())
            throw std::runtime_error(reading.error);
        if (reading.texts.empty())
            return {"", 0.0};
        const std::string text = join_texts(reading);
        const double score = reading.scores.empty() ? 0.0 : reading.scores.front();
        if (text == "一") {
            ConsoleLine() << "[单行OCR] 识别到噪声'一'，返回空";
            return {"", 0.0};
        }
        ConsoleLine() << "[单行OCR] 识别结果: '" << text << "' (置信度: " << fixed(score, 4) << ")";
        return {text, score};
    } catch (const std::exception& e) {
        ConsoleLine() << "[错误] 单行OCR识别失败: " << e.what();
        return {"", 0.0};
    }
}

void OCREngine::read_ahead(const std::vector<cv::Mat>& lines, LineReadCache& cache) {
    auto guard = lock();
    for (const cv::Mat& line : lines) {
        if (!is_blank_line(line))
            cache.read_ahead(line, [this](const cv::Mat& image) { return _read(image); });
    }
}

RawResult OCREngine::recognize_raw(const cv::Mat& image) {
    auto guard = lock();
    try {
        const auto start = std::chrono::steady_clock::now();
        const LineReading reading = _read(image);
        ConsoleLine() << "[OCR耗时] recognize_raw: " << fixed(elapsed_ms(start), 1) << "ms";
        if (!reading.error.empty())
            throw std::runtime_error(reading.error);
        if (reading.texts.empty())
            return {};
        const std::string text = join_texts(reading);
        if (text.empty()) {
            ConsoleLine() << "[原始OCR] 识别结果为空";
            return {};
        }
        ConsoleLine() << "[原始OCR] 识别结果: '" << text << "'";
        return {{text}, true, reading.scores.empty() ? 0.0 : reading.scores.front()};
    } catch (const std::exception& e) {
        ConsoleLine() << "[错误] OCR识别失败: " << e.what();
        return {};
    }
}

}  // namespace tessera
