#include "core/ocr_engine/line_read_cache.h"

#include <cstdlib>
#include <cstring>

#include "core/ocr_engine/line_preprocess.h"
#include "core/utils/console.h"

namespace tessera {

namespace {

bool same_reading(const LineReading& a, const LineReading& b) {
    return a.texts == b.texts && a.scores == b.scores && a.error == b.error;
}

std::string described(const LineReading& reading) {
    std::string text;
    for (const auto& t : reading.texts)
        text += t;
    std::string scores;
    for (double s : reading.scores)
        scores += (scores.empty() ? "" : ",") + fixed(s, 6);
    return "'" + text + "' (" + scores + ")" + (reading.error.empty() ? "" : " " + reading.error);
}

}  // namespace

void LineReadCache::start() {
    entries_.clear();
    bytes_ = 0;
    counts_ = {};
    const char* verify = std::getenv("TESSERA_OCR_CACHE_VERIFY");
    verify_ = verify && std::strcmp(verify, "1") == 0;
}

void LineReadCache::finish(const Log& log) {
    if (counts_.lines > 0) {
        const auto [line, level] = summary();
        log(line, level);
    }
    entries_.clear();
    bytes_ = 0;
}

std::pair<std::string, platform::LogLevel> LineReadCache::summary() const {
    std::string line = "文字识别缓存: 命中 " + std::to_string(counts_.hits) + " / 共 " +
                       std::to_string(counts_.lines) + " 行";
    if (counts_.read_ahead > 0)
        line += "，提前识别 " + std::to_string(counts_.read_ahead) + " 行";
    if (verify_)
        line += "，校验不一致 " + std::to_string(counts_.mismatches) + " 行";
    return {line, counts_.mismatches > 0 ? platform::LogLevel::Error : platform::LogLevel::Debug};
}

std::string LineReadCache::key_of(const cv::Mat& image) {
    const cv::Mat bgr = to_bgr(image);
    if (bgr.empty())
        return {};
    const cv::Rect columns = text_columns(bgr);
    if (columns.empty())
        return {};
    const cv::Mat text = bgr(columns);
    const int size[2] = {text.rows, text.cols};
    const size_t row_bytes = static_cast<size_t>(text.cols) * text.elemSize();
    std::string key(sizeof size + row_bytes * text.rows, '\0');
    std::memcpy(key.data(), size, sizeof size);
    for (int y = 0; y < text.rows; ++y)
        std::memcpy(key.data() + sizeof size + row_bytes * y, text.ptr(y), row_bytes);
    return key;
}

LineReading LineReadCache::read(const cv::Mat& image, const Reader& read) {
    ++counts_.lines;
    if (!enabled_)
        return read(image);
    std::string key = key_of(image);
    if (key.empty())
        return read(image);  // nothing to read or a refused format: answered at once
    const auto kept = entries_.find(key);
    if (kept == entries_.end()) {
        LineReading fresh = read(image);
        if (fresh.error.empty())
            _keep(std::move(key), fresh);
        return fresh;
    }
    ++counts_.hits;
    if (!verify_)
        return kept->second;
    LineReading fresh = read(image);
    if (!same_reading(fresh, kept->second)) {
        ++counts_.mismatches;
        ConsoleLine() << "[错误] 文字识别缓存与重新识别不一致: 缓存 " << described(kept->second)
                      << "，重新识别 " << described(fresh);
    }
    return fresh;
}

void LineReadCache::read_ahead(const cv::Mat& image, const Reader& read) {
    if (!enabled_)
        return;
    std::string key = key_of(image);
    if (key.empty() || entries_.count(key))
        return;
    ++counts_.read_ahead;
    if (LineReading fresh = read(image); fresh.error.empty())
        _keep(std::move(key), fresh);
}

void LineReadCache::_keep(std::string key, const LineReading& reading) {
    if (entries_.size() >= MAX_ENTRIES || bytes_ + key.size() > MAX_BYTES)
        return;
    bytes_ += key.size();
    entries_.emplace(std::move(key), reading);
}

}  // namespace tessera
