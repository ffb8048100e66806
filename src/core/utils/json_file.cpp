#include "core/utils/json_file.h"

#include <QFile>
#include <QSaveFile>
#include <QString>

namespace tessera {

JsonReadResult read_json_file(const std::string& path) {
    QFile file(QString::fromStdString(path));
    if (!file.exists()) {
        return {Json(), "文件不存在: " + path};
    }
    if (!file.open(QIODevice::ReadOnly)) {
        return {Json(), file.errorString().toStdString()};
    }
    const QByteArray bytes = file.readAll();
    try {
        return {Json::parse(bytes.constData(), bytes.constData() + bytes.size()), ""};
    } catch (const Json::exception& error) {
        return {Json(), error.what()};
    }
}

std::string dump_json(const Json& value) {
    return value.dump(2, ' ', false) + "\n";
}

std::string write_file_atomically(const std::string& path, const std::string& bytes) {
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString().toStdString();
    }
    if (file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) {
        const std::string error = file.errorString().toStdString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit()) {
        return file.errorString().toStdString();
    }
    return "";
}

std::string write_json_file(const std::string& path, const Json& value) {
    std::string text;
    try {
        text = dump_json(value);
    } catch (const Json::exception& error) {
        return error.what();
    }
    return write_file_atomically(path, text);
}

}  // namespace tessera
