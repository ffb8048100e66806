// The one place where the capturer meets the OCR engine.
#include "core/automation/repository_filter.h"
#include "core/automation/debug_images.h"
#include "core/ocr_engine/ocr_engine.h"

namespace tessera {

ScreenTextReader ocr_text_reader(OCREngine* engine) {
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

RepositoryFilter::RepositoryFilter(RunContext& run, OCREngine* ocr_engine)
    : RepositoryFilter(run, ocr_text_reader(ocr_engine)) {}

RepositoryFilter::RepositoryFilter(RunContext& run, ScreenTextReader reader)
    : GameWindowCapture(run), reader_(std::move(reader)), controller_(run) {
    prepare_debug_dir(DEBUG_DIR);
}

void RepositoryFilter::_save_debug_image(const cv::Mat& image, const std::string& name) {
    save_debug_image(DEBUG_DIR, image, name);
}

}  // namespace tessera
