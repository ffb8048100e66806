#include "core/automation/repository_filter.h"

#include "core/automation/debug_images.h"

namespace tessera {

RepositoryFilter::RepositoryFilter(GameSession& session, RunContext& run, OCREngine* ocr_engine)
    : RepositoryFilter(session, run, ocr_text_reader(ocr_engine)) {}

RepositoryFilter::RepositoryFilter(GameSession& session, RunContext& run, ScreenTextReader reader)
    : run_(run), session_(session), reader_(std::move(reader)) {
    prepare_debug_dir(DEBUG_DIR);
}

void RepositoryFilter::_save_debug_image(const cv::Mat& image, const std::string& name) {
    save_debug_image(DEBUG_DIR, image, name);
}

}  // namespace tessera
