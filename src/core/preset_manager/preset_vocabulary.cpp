#include "core/preset_manager/preset_vocabulary.h"

#include <QFile>
#include <QString>
#include <QStringDecoder>

#include "core/preset_manager/preset.h"

namespace tessera {
namespace {

const QString ARROW = QStringLiteral("→");

std::vector<std::string> parse_lines(const QByteArray& bytes, int* bad_lines) {
    std::vector<std::string> entries;
    for (const QByteArray& raw : bytes.split('\n')) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        QString line = decoder.decode(raw);
        if (decoder.hasError()) {
            ++*bad_lines;
            continue;
        }
        line = line.trimmed();
        const qsizetype arrow = line.indexOf(ARROW);
        if (arrow >= 0) {
            line = line.mid(arrow + ARROW.size()).trimmed();
        }
        if (!line.isEmpty()) {
            entries.push_back(line.toStdString());
        }
    }
    return entries;
}

}  // namespace

std::string vocabulary_file_for_type(const std::string& preset_type) {
    if (preset_type == PRESET_TYPE_NORMAL_WHITELIST) {
        return "normal.txt";
    }
    if (preset_type == PRESET_TYPE_DEEPNIGHT_WHITELIST) {
        return "deepnight_pos.txt";
    }
    if (preset_type == PRESET_TYPE_DEEPNIGHT_BLACKLIST) {
        return "deepnight_neg.txt";
    }
    return "";
}

std::vector<std::string> parse_vocabulary(const std::string& utf8_text) {
    int bad_lines = 0;
    return parse_lines(QByteArray::fromStdString(utf8_text), &bad_lines);
}

VocabularyReadResult read_vocabulary_file(const std::string& path) {
    VocabularyReadResult result;
    QFile file(QString::fromStdString(path));
    if (!file.exists()) {
        result.missing = true;
        result.problem = "[警告] 词条库文件不存在: " + path;
        return result;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        result.problem =
            "[警告] 无法读取词条库文件: " + path + " (" + file.errorString().toStdString() + ")";
        return result;
    }
    int bad_lines = 0;
    result.entries = parse_lines(file.readAll(), &bad_lines);
    if (bad_lines > 0) {
        result.problem = "[警告] 词条库文件含有 " + std::to_string(bad_lines) +
                         " 行无效的UTF-8文本，已跳过: " + path;
    }
    return result;
}

}  // namespace tessera
