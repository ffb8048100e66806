#include "ui/components/player_log.h"

#include <QRegularExpression>

#include "ui/components/logger_widget.h"

namespace tessera {
namespace {

// "(截图:0.012s 检测:0.003s)", "(匹配:0.001s)": timing notes after a line.
const QRegularExpression TIMING_NOTE(
    QStringLiteral(R"(\s*\((?:\s*[^\s():]+:\d+(?:\.\d+)?s)+\s*\))"));
const QRegularExpression SIMILARITY_NOTE(QStringLiteral(R"(\s*\(相似度: [\d.]+\))"));
// The qualification's reason in brackets: a fixed code, or "{preset}_match".
const QRegularExpression REASON_CODE(
    QStringLiteral(R"(\s*\(([^()]*?_match|[a-z]+(?:_[a-z]+)+)\))"));

QString reason_words(const QString& code) {
    if (code == QLatin1String("insufficient_matches"))
        return QStringLiteral("匹配的词条不够");
    if (code == QLatin1String("single_positive"))
        return QStringLiteral("只有一条正面词条");
    if (code == QLatin1String("unknown_affix"))
        return QStringLiteral("有无法确认的词条");
    if (code == QLatin1String("blacklist_match"))
        return QStringLiteral("含黑名单词条");
    if (code.endsWith(QLatin1String("_match")))
        return QStringLiteral("符合%1").arg(code.chopped(6));
    return code;
}

bool is_banner(const QString& message) {
    const QString trimmed = message.trimmed();
    return trimmed.startsWith(QLatin1String("=====")) || trimmed.endsWith(QLatin1String("====="));
}

}  // namespace

std::optional<QString> player_log_text(const QString& message, const QString& level) {
    if (level == LOG_LEVEL_DEBUG || is_banner(message))
        return std::nullopt;
    QString text = message;
    text.remove(TIMING_NOTE);
    text.remove(SIMILARITY_NOTE);
    // A line that was nothing but a step and its timing says nothing now.
    if (text != message && text.trimmed() == QStringLiteral("识别词条完成"))
        return std::nullopt;
    QString spoken;
    qsizetype from = 0;
    for (auto it = REASON_CODE.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        spoken += text.mid(from, match.capturedStart() - from);
        spoken += QStringLiteral("（%1）").arg(reason_words(match.captured(1)));
        from = match.capturedEnd();
    }
    spoken += text.mid(from);
    return spoken;
}

}  // namespace tessera
