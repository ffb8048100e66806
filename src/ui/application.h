#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

class QApplication;
class QThread;

namespace tessera {

class MainWindow;
class OCREngine;
class OCRWorker;

// The start sequence: the Qt application and its look, the main window, the
// OCR engine built on a worker thread, the first-start notice, the event loop.
class Application : public QObject {
    Q_OBJECT
  public:
    Application(int& argc, char** argv);
    ~Application() override;

    // Builds the window and starts the engine worker.
    void initialize();
    // initialize, show the window, the notice check, then the event loop.
    int run();

    MainWindow* window() const { return window_.get(); }
    OCREngine* ocr_engine() const { return ocr_engine_; }

  signals:
    // The engine reached the window (tests and benchmarks wait for it).
    void ocr_engine_ready();

  private:
    void _start_ocr_worker();
    void _on_ocr_finished();
    void _on_ocr_error(const QString& message);

    std::unique_ptr<QApplication> app_;
    std::unique_ptr<MainWindow> window_;
    OCREngine* ocr_engine_ = nullptr;
    QPointer<QThread> ocr_thread_;
    std::unique_ptr<OCRWorker> ocr_worker_;
};

}  // namespace tessera
