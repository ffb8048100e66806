#include "core/shop_automation/shop_reader.h"

#include "core/ocr_engine/ocr_engine.h"

namespace tessera {

ScreenTextReader ShopReader::text_reader() {
    return [this](const cv::Mat& image) { return raw_text(read_region(image)); };
}

RawResult OcrShopReader::read_region(const cv::Mat& image) {
    return engine_ ? engine_->recognize_raw(image) : RawResult{};
}

ClassificationResult OcrShopReader::read_relic(const std::vector<cv::Mat>& lines, RelicMode mode,
                                               LowConfidenceSink* unknown) {
    if (!engine_)
        return {};
    return engine_->recognize_with_classification_from_lines(lines, mode, unknown, cache_);
}

void OcrShopReader::read_ahead(const std::vector<cv::Mat>& lines) {
    if (engine_ && cache_)
        engine_->read_ahead(lines, *cache_);
}

}  // namespace tessera
