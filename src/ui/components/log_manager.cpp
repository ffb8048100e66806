#include "ui/components/log_manager.h"

namespace tessera {

LogManager::LogManager(QObject* parent) : QObject(parent) {}

void LogManager::subscribe(LoggerWidget* view) {
    if (!view || views_.contains(view)) {
        return;
    }
    views_.append(view);
    connect(this, &LogManager::log_signal, view, &LoggerWidget::log);
}

void LogManager::log(const QString& message, const QString& level) {
    emit log_signal(message, level);
}

void LogManager::clear_all() {
    for (const QPointer<LoggerWidget>& view : views_) {
        if (view) {
            view->clear_log();
        }
    }
}

}  // namespace tessera
