#include "ui/components/logger_widget.h"

#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCursor>

#include "ui/components/player_log.h"

namespace tessera {
namespace {

constexpr const char* MESSAGE_COLOR = "#333333";

// Qt style sheets know no line-height; the view sets it per paragraph instead.
constexpr qreal LINE_HEIGHT_PERCENT = 150;

const char* const STYLE_SHEET = R"(QTextEdit {
    background-color: #ffffff;
    color: #333333;
    border: 1px solid #e8e8e8;
    border-radius: 8px;
    padding: 12px;
    font-family: "Consolas", "Monaco", "Courier New", monospace;
    font-size: 11pt;
})";

}  // namespace

QString log_level_color(const QString& level) {
    if (level == LOG_LEVEL_INFO) {
        return QStringLiteral("#0066cc");
    }
    if (level == LOG_LEVEL_SUCCESS) {
        return QStringLiteral("#27ae60");
    }
    if (level == LOG_LEVEL_WARNING) {
        return QStringLiteral("#f39c12");
    }
    if (level == LOG_LEVEL_ERROR) {
        return QStringLiteral("#e74c3c");
    }
    if (level == LOG_LEVEL_DEBUG) {
        return QStringLiteral("#95a5a6");
    }
    return QString::fromLatin1(MESSAGE_COLOR);
}

QString escape_log_html(const QString& text) {
    QString escaped;
    escaped.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
            case '&':
                escaped += QStringLiteral("&amp;");
                break;
            case '<':
                escaped += QStringLiteral("&lt;");
                break;
            case '>':
                escaped += QStringLiteral("&gt;");
                break;
            case '"':
                escaped += QStringLiteral("&quot;");
                break;
            case '\'':
                escaped += QStringLiteral("&#x27;");
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

QString render_log_line(const QString& message, const QString& level, const QTime& time) {
    const QString color = log_level_color(level);
    // The level is escaped too: an unknown level is free text like the message.
    return QStringLiteral(
               "<span style=\"color:%1; font-weight:500;\">[%2]</span> "
               "<span style=\"color:%1;\">[%3]</span> "
               "<span style=\"color:%4;\">%5</span>")
        .arg(color, time.toString(QStringLiteral("HH:mm:ss")), escape_log_html(level),
             QString::fromLatin1(MESSAGE_COLOR), escape_log_html(message));
}

QString render_player_line(const QString& text, const QString& level, const QTime& time) {
    const QString color = log_level_color(level);
    const bool alarming = level == LOG_LEVEL_WARNING || level == LOG_LEVEL_ERROR;
    return QStringLiteral(
               "<span style=\"color:%1; font-weight:500;\">[%2]</span> "
               "<span style=\"color:%3;\">%4</span>")
        .arg(color, time.toString(QStringLiteral("HH:mm:ss")),
             alarming ? color : QString::fromLatin1(MESSAGE_COLOR), escape_log_html(text));
}

LoggerWidget::LoggerWidget(QWidget* parent) : QTextEdit(parent) {
    setReadOnly(true);
    setLineWrapMode(QTextEdit::WidgetWidth);
    // Paths and long affix texts have no spaces; they must wrap too.
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setStyleSheet(QString::fromLatin1(STYLE_SHEET));
}

void LoggerWidget::log(const QString& message, const QString& level) {
    lines_.push_back({QTime::currentTime(), message, level});
    _append(lines_.back());
}

void LoggerWidget::_append(const Line& line) {
    if (show_debug_) {
        append(render_log_line(line.message, line.level, line.time));
    } else if (const std::optional<QString> text = player_log_text(line.message, line.level)) {
        append(render_player_line(*text, line.level, line.time));
    } else {
        return;
    }
    QTextCursor cursor(document()->lastBlock());
    QTextBlockFormat format = cursor.blockFormat();
    format.setLineHeight(LINE_HEIGHT_PERCENT, QTextBlockFormat::ProportionalHeight);
    cursor.setBlockFormat(format);
}

void LoggerWidget::clear_log() {
    lines_.clear();
    clear();
}

void LoggerWidget::set_show_debug(bool show) {
    if (show == show_debug_)
        return;
    show_debug_ = show;
    clear();
    for (const Line& line : lines_)
        _append(line);
}

}  // namespace tessera
