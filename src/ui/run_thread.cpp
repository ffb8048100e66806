#include "ui/run_thread.h"

#include <exception>

#include "ui/components/logger_widget.h"

namespace tessera {

RunThread::RunThread(std::string error_prefix, QObject* parent)
    : QThread(parent), error_prefix_(std::move(error_prefix)) {
    qRegisterMetaType<RunProgress>();
}

void RunThread::run() {
    // The level's name is what the pages' log views colour by.
    const LogCallback log = [this](const std::string& message, LogLevel level) {
        emit log_signal(QString::fromStdString(message), log_level_text(level));
    };
    try {
        outcome_ = _run(log);
    } catch (const std::exception& error) {
        outcome_ = {RunOutcome::Kind::FAILED, error_prefix_ + ": " + error.what()};
        log(outcome_.reason, LogLevel::Error);
    } catch (...) {
        outcome_ = {RunOutcome::Kind::FAILED, error_prefix_ + ": 未知错误"};
        log(outcome_.reason, LogLevel::Error);
    }
    emit finished_signal();
}

}  // namespace tessera
