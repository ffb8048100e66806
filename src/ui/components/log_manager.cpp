#include "ui/components/log_manager.h"

namespace tessera {

LogManager::LogManager(QObject* parent) : QObject(parent) {}

void LogManager::subscribe(LoggerWidget* view) {
    if (!view || views_.contains(view)) {
        return;
    }
    views_.append(view);
    view->set_show_debug(show_debug_);
    connect(this, &LogManager::log_signal, view, &LoggerWidget::log);
}

void LogManager::log(const QString& message, const QString& level) {
    emit log_signal(message, level);
}

void LogManager::set_show_debug(bool show) {
    if (show == show_debug_)
        return;
    show_debug_ = show;
    for (const QPointer<LoggerWidget>& view : views_) {
        if (view)
            view->set_show_debug(show);
    }
    emit show_debug_changed(show);
}

void LogManager::clear_all() {
    for (const QPointer<LoggerWidget>& view : views_) {
        if (view) {
            view->clear_log();
        }
    }
}

}  // namespace tessera
