#include "core/automation/relic_count.h"

#include <QChar>
#include <QList>
#include <QString>
#include <limits>

namespace tessera {

RelicCountParse parse_relic_count(const std::string& text) {
    RelicCountParse result;
    const QList<uint> code_points = QString::fromStdString(text).toUcs4();
    qsizetype i = 0;
    while (i < code_points.size() && !QChar::isDigit(code_points[i]))
        ++i;
    if (i == code_points.size())
        return result;

    long long value = 0;
    for (; i < code_points.size() && QChar::isDigit(code_points[i]); ++i) {
        value = value * 10 + QChar::digitValue(code_points[i]);
        if (value > std::numeric_limits<int>::max()) {
            result.status = RelicCountParse::Status::Invalid;
            result.error = "数字过大";
            return result;
        }
    }
    result.status = RelicCountParse::Status::Ok;
    result.count = static_cast<int>(value);
    return result;
}

}  // namespace tessera
