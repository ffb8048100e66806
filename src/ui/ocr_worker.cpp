#include "ui/ocr_worker.h"

#include "core/ocr_engine/ocr_engine.h"

namespace tessera {

void OCRWorker::initialize() {
    const auto engine = OCREngine::load();
    if (!engine) {
        emit error(QString::fromStdString(engine.error()));
        return;
    }
    ocr_engine = *engine;
    emit finished();
}

}  // namespace tessera
