// The one place where the capturer meets the OCR engine.
#include "core/automation/repository_filter.h"
#include "core/ocr_engine/ocr_engine.h"

namespace tessera {
namespace {

ScreenTextReader raw_reader(OCREngine* engine) {
    if (!engine)
        return {};
    return [engine](const cv::Mat& image) -> std::optional<std::string> {
        const RawResult result = engine->recognize_raw(image);
        if (!result.success)
            return std::nullopt;
        std::string text;
        for (const std::string& entry : result.entries)
            text += entry;
        return text;
    };
}

}  // namespace

RepositoryFilter::RepositoryFilter(OCREngine* ocr_engine)
    : RepositoryFilter(raw_reader(ocr_engine)) {}

}  // namespace tessera
