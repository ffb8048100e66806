#include "ui/application.h"

#include <QApplication>
#include <QThread>

#include "core/user_files/user_files.h"
#include "ui/config.h"
#include "ui/first_start_notice.h"
#include "ui/main_window.h"
#include "ui/ocr_worker.h"
#include "ui/qt_translations.h"

namespace tessera {

Application::Application(int& argc, char** argv)
    : app_(std::make_unique<QApplication>(argc, argv)) {
    config::apply_application_look(*app_);
    install_qt_translations(*app_);
}

Application::~Application() {
    // The engine may still be loading when the window closes: let the worker
    // finish before its thread object goes away.
    if (ocr_thread_) {
        ocr_thread_->quit();
        ocr_thread_->wait();
        delete ocr_thread_.data();
    }
    window_.reset();
}

void Application::initialize() {
    remove_user_file_leftovers();
    window_ = std::make_unique<MainWindow>();
    _start_ocr_worker();
}

int Application::run() {
    initialize();
    window_->show();
    check_first_start_notice(window_.get());
    return app_->exec();
}

void Application::_start_ocr_worker() {
    ocr_thread_ = new QThread;
    ocr_worker_ = std::make_unique<OCRWorker>();
    ocr_worker_->moveToThread(ocr_thread_);
    connect(ocr_thread_, &QThread::started, ocr_worker_.get(), &OCRWorker::initialize);
    connect(ocr_worker_.get(), &OCRWorker::finished, this, &Application::_on_ocr_finished);
    connect(ocr_worker_.get(), &OCRWorker::error, this, &Application::_on_ocr_error);
    connect(ocr_worker_.get(), &OCRWorker::finished, ocr_thread_, &QThread::quit);
    connect(ocr_worker_.get(), &OCRWorker::error, ocr_thread_, &QThread::quit);
    connect(ocr_thread_, &QThread::finished, ocr_thread_, &QObject::deleteLater);
    ocr_thread_->start();
}

void Application::_on_ocr_finished() {
    ocr_engine_ = ocr_worker_->ocr_engine;
    if (ocr_engine_ && window_) {
        window_->init_ocr_dependencies(*ocr_engine_);
        emit ocr_engine_ready();
    }
}

// The engine printed its own console line; the pages simply keep waiting.
void Application::_on_ocr_error(const QString&) {}

}  // namespace tessera
