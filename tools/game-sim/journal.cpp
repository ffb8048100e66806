#include "journal.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <cstdio>

namespace tessera::sim {

Journal::Journal(std::string path, Snapshot snapshot)
    : path_(std::move(path)), snapshot_(std::move(snapshot)) {
    clock_.start();
}

void Journal::record(Json event) {
    Json stamped{{"t_ms", clock_.elapsed()},
                 {"time", QDateTime::currentDateTime().toString(Qt::ISODateWithMs).toStdString()}};
    stamped.update(event);
    events_.push_back(std::move(stamped));
    dirty_ = true;
}

void Journal::flush() {
    if (!dirty_ || path_.empty())
        return;
    Json out = snapshot_ ? snapshot_() : Json::object();
    out["events"] = events_;
    const std::string text = out.dump(2) + "\n";
    const QString file = QString::fromStdString(path_);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSaveFile save(file);
    if (save.open(QIODevice::WriteOnly) &&
        save.write(text.data(), qint64(text.size())) == qint64(text.size()) && save.commit()) {
        dirty_ = false;
        error_.clear();
        return;
    }
    // Reported once per failure streak; the game goes on either way.
    if (error_.empty()) {
        error_ = save.errorString().toStdString();
        std::fprintf(stderr, "[错误] 无法写入日志文件 %s: %s\n", path_.c_str(), error_.c_str());
    }
}

}  // namespace tessera::sim
