#include "core/save_manager/save_file_copy.h"

#include <QDateTime>
#include <QFile>

#include "core/utils/atomic_file.h"
#include "core/utils/path_text.h"

namespace tessera {
namespace {

constexpr qint64 CHUNK_BYTES = 1 << 20;

QString qt_path(const std::filesystem::path& path) {
    return QString::fromStdString(utf8_from_path(path));
}

}  // namespace

Result<void> copy_file_whole(const std::filesystem::path& source,
                             const std::filesystem::path& target) {
    QFile in(qt_path(source));
    if (!in.open(QIODevice::ReadOnly)) {
        return Result<void>::fail(in.errorString().toStdString());
    }
    const QDateTime modified = in.fileTime(QFileDevice::FileModificationTime);

    AtomicFileWriter out(utf8_from_path(target));
    if (Result<void> opened = out.open(); !opened) {
        return opened;
    }
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(CHUNK_BYTES);
        if (chunk.isEmpty()) {
            break;  // an error, checked below, or a file that shrank meanwhile
        }
        if (Result<void> written = out.write(std::string_view(chunk.constData(), chunk.size()));
            !written) {
            return written;
        }
    }
    if (in.error() != QFileDevice::NoError) {
        // The writer drops its temporary file.
        return Result<void>::fail(in.errorString().toStdString());
    }
    if (Result<void> stamped = out.set_modification_time(modified); !stamped) {
        return stamped;
    }
    return out.commit();
}

}  // namespace tessera
