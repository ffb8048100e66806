#pragma once

#include <QObject>

namespace tessera {

class OCREngine;

// Builds the OCR engine on its own thread, so the window never waits for the
// models. Emits exactly one of finished or error.
class OCRWorker : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;

    // Set before finished is emitted; read only after it arrives.
    OCREngine* ocr_engine = nullptr;

  public slots:
    void initialize();

  signals:
    void finished();
    void error(const QString& message);
};

}  // namespace tessera
