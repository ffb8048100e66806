#include "core/automation/repository_filter.h"

#include "core/automation/debug_images.h"

namespace tessera {

RepositoryFilter::RepositoryFilter(RunContext& run, OCREngine* ocr_engine)
    : RepositoryFilter(run, ocr_text_reader(ocr_engine)) {}

RepositoryFilter::RepositoryFilter(RunContext& run, ScreenTextReader reader)
    : run_(run), capture_(run), reader_(std::move(reader)), controller_(run) {
    prepare_debug_dir(DEBUG_DIR);
}

void RepositoryFilter::_save_debug_image(const cv::Mat& image, const std::string& name) {
    save_debug_image(DEBUG_DIR, image, name);
}

}  // namespace tessera
