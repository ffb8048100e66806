#include "core/save_manager/save_file_copy.h"

#include <QDateTime>
#include <QFile>
#include <QSaveFile>

#include "core/save_manager/path_text.h"

namespace tessera {
namespace {

constexpr qint64 CHUNK_BYTES = 1 << 20;

QString qt_path(const std::filesystem::path& path) {
    return QString::fromStdString(utf8_from_path(path));
}

std::string failed(QSaveFile& out, const QFileDevice& culprit) {
    const std::string error = culprit.errorString().toStdString();
    out.cancelWriting();
    return error;
}

}  // namespace

std::string copy_file_whole(const std::filesystem::path& source,
                            const std::filesystem::path& target) {
    QFile in(qt_path(source));
    if (!in.open(QIODevice::ReadOnly)) {
        return in.errorString().toStdString();
    }
    const QDateTime modified = in.fileTime(QFileDevice::FileModificationTime);

    // QSaveFile writes to a temporary file in the target's folder and commits
    // by fsync and rename.
    QSaveFile out(qt_path(target));
    if (!out.open(QIODevice::WriteOnly)) {
        return out.errorString().toStdString();
    }
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(CHUNK_BYTES);
        if (chunk.isEmpty()) {
            break;  // an error, checked below, or a file that shrank meanwhile
        }
        if (out.write(chunk) != chunk.size()) {
            return failed(out, out);
        }
    }
    if (in.error() != QFileDevice::NoError) {
        return failed(out, in);
    }
    // The time is set on the open temporary file after its last write, so
    // the file that the rename puts in place already carries it.
    if (!out.flush() || !out.setFileTime(modified, QFileDevice::FileModificationTime)) {
        return failed(out, out);
    }
    if (!out.commit()) {
        return out.errorString().toStdString();
    }
    return "";
}

}  // namespace tessera
