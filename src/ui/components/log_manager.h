#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "ui/components/logger_widget.h"

namespace tessera {

// The one hub of log lines: every line logged here is shown in every
// subscribed view, so both automation pages show the same log. UI thread only;
// worker threads reach it through their own queued signals.
class LogManager : public QObject {
    Q_OBJECT

  public:
    explicit LogManager(QObject* parent = nullptr);

    // A view subscribed twice still shows each line once. It takes the hub's
    // choice of debug lines.
    void subscribe(LoggerWidget* view);
    void log(const QString& message, const QString& level = LOG_LEVEL_INFO);
    void clear_all();

    // Whether every view shows the developers' lines too (off by default).
    void set_show_debug(bool show);
    bool shows_debug() const { return show_debug_; }

  signals:
    void log_signal(const QString& message, const QString& level);
    void show_debug_changed(bool show);

  private:
    // Guarded: a view that is destroyed drops out instead of dangling.
    QList<QPointer<LoggerWidget>> views_;
    bool show_debug_ = false;
};

}  // namespace tessera
