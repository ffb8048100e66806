#pragma once

#include <QString>
#include <QTextEdit>
#include <QTime>
#include <vector>

#include "platform/log.h"

namespace tessera {

inline const QString LOG_LEVEL_INFO = QStringLiteral("INFO");
inline const QString LOG_LEVEL_SUCCESS = QStringLiteral("SUCCESS");
inline const QString LOG_LEVEL_WARNING = QStringLiteral("WARNING");
inline const QString LOG_LEVEL_ERROR = QStringLiteral("ERROR");
inline const QString LOG_LEVEL_DEBUG = QStringLiteral("DEBUG");

// A run's level as the views name it.
inline QString log_level_text(platform::LogLevel level) {
    const std::string_view name = platform::log_level_name(level);
    return QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
}

// The colour of a level's time and tag; a neutral grey for names it does not know.
QString log_level_color(const QString& level);

// Turns &, <, >, " and ' into entities, so a message always shows literally.
QString escape_log_html(const QString& text);

// One line as rich text: "[time]" (level colour, weight 500), "[level]" (level
// colour) and the message (text colour), separated by single spaces.
QString render_log_line(const QString& message, const QString& level, const QTime& time);

// The player's form of a line: "[time]" (level colour, weight 500) and the
// text, in the level's colour for warnings and errors; no level tag.
QString render_player_line(const QString& text, const QString& level, const QTime& time);

// A read-only view of log lines, each stamped with the time it was shown.
// By default it shows the player's form of each line (see player_log_text);
// with debug lines on, every line as the run logged it with its level tag.
// Switching re-renders the lines kept so far.
class LoggerWidget : public QTextEdit {
    Q_OBJECT

  public:
    explicit LoggerWidget(QWidget* parent = nullptr);

    bool shows_debug() const { return show_debug_; }

  public slots:
    void log(const QString& message, const QString& level = LOG_LEVEL_INFO);
    void clear_log();
    void set_show_debug(bool show);

  private:
    struct Line {
        QTime time;
        QString message;
        QString level;
    };
    void _append(const Line& line);

    std::vector<Line> lines_;
    bool show_debug_ = false;
};

}  // namespace tessera
