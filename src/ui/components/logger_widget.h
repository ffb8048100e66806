#pragma once

#include <QString>
#include <QTextEdit>
#include <QTime>

namespace tessera {

inline const QString LOG_LEVEL_INFO = QStringLiteral("INFO");
inline const QString LOG_LEVEL_SUCCESS = QStringLiteral("SUCCESS");
inline const QString LOG_LEVEL_WARNING = QStringLiteral("WARNING");
inline const QString LOG_LEVEL_ERROR = QStringLiteral("ERROR");
inline const QString LOG_LEVEL_DEBUG = QStringLiteral("DEBUG");

// The colour of a level's time and tag; a neutral grey for names it does not know.
QString log_level_color(const QString& level);

// Turns &, <, >, " and ' into entities, so a message always shows literally.
QString escape_log_html(const QString& text);

// One line as rich text: "[time]" (level colour, weight 500), "[level]" (level
// colour) and the message (text colour), separated by single spaces.
QString render_log_line(const QString& message, const QString& level, const QTime& time);

// A read-only view of log lines, each stamped with the time it was shown.
class LoggerWidget : public QTextEdit {
    Q_OBJECT

  public:
    explicit LoggerWidget(QWidget* parent = nullptr);

  public slots:
    void log(const QString& message, const QString& level = LOG_LEVEL_INFO);
    void clear_log();
};

}  // namespace tessera
