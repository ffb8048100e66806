#include "ui/run_thread.h"

#include <exception>

namespace tessera {

RunThread::RunThread(std::string error_prefix, QObject* parent)
    : QThread(parent), error_prefix_(std::move(error_prefix)) {
    qRegisterMetaType<RunProgress>();
}

void RunThread::run() {
    const LogCallback log = [this](const std::string& message, const std::string& level) {
        emit log_signal(QString::fromStdString(message), QString::fromStdString(level));
    };
    try {
        outcome_ = _run(log);
    } catch (const std::exception& error) {
        outcome_ = {RunOutcome::Kind::FAILED, error_prefix_ + ": " + error.what()};
        log(outcome_.reason, "ERROR");
    } catch (...) {
        outcome_ = {RunOutcome::Kind::FAILED, error_prefix_ + ": 未知错误"};
        log(outcome_.reason, "ERROR");
    }
    emit finished_signal();
}

}  // namespace tessera
