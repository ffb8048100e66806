#include "ui/ocr_worker.h"

#include <exception>

#include "core/ocr_engine/ocr_engine.h"

namespace tessera {

void OCRWorker::initialize() {
    try {
        ocr_engine = &OCREngine::instance();
    } catch (const std::exception& failure) {
        emit error(QString::fromUtf8(failure.what()));
        return;
    }
    emit finished();
}

}  // namespace tessera
