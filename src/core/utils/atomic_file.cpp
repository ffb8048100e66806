#include "core/utils/atomic_file.h"

#include <QSaveFile>
#include <QString>
#include <algorithm>
#include <filesystem>

#include "core/utils/console.h"
#include "core/utils/path_text.h"
#include "platform/utf8.h"

namespace tessera {

AtomicFileWriter::AtomicFileWriter(const std::string& path)
    : file_(std::make_unique<QSaveFile>(QString::fromStdString(path))) {}

AtomicFileWriter::~AtomicFileWriter() = default;

Result<void> AtomicFileWriter::_fail(std::string error) {
    if (error.empty()) {
        error = "写入失败";
    }
    error_ = platform::sanitize_utf8(error);
    if (file_->isOpen()) {
        file_->cancelWriting();
    }
    return Result<void>::fail(error_);
}

Result<void> AtomicFileWriter::open() {
    if (!error_.empty()) {
        return Result<void>::fail(error_);
    }
    // Unbuffered: every write reaches the system at once, so its result is
    // the disk's answer and not a buffer's.
    if (!file_->open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        return _fail(file_->errorString().toStdString());
    }
    return Result<void>::ok();
}

Result<void> AtomicFileWriter::write(std::string_view bytes) {
    if (!error_.empty()) {
        return Result<void>::fail(error_);
    }
    if (!file_->isOpen()) {
        return _fail("文件未打开");
    }
    // A short write is no error to the system; the next write of the rest
    // then tells why (a full disk, a file size limit).
    while (!bytes.empty()) {
        const qint64 written = file_->write(bytes.data(), qint64(bytes.size()));
        if (written <= 0) {
            return _fail(file_->errorString().toStdString());
        }
        bytes.remove_prefix(std::size_t(written));
    }
    return Result<void>::ok();
}

Result<void> AtomicFileWriter::set_modification_time(const QDateTime& time) {
    if (!error_.empty()) {
        return Result<void>::fail(error_);
    }
    if (!file_->flush() || !file_->setFileTime(time, QFileDevice::FileModificationTime)) {
        return _fail(file_->errorString().toStdString());
    }
    return Result<void>::ok();
}

Result<void> AtomicFileWriter::commit() {
    if (!error_.empty()) {
        return Result<void>::fail(error_);
    }
    if (!file_->isOpen()) {
        return _fail("文件未打开");
    }
    // QSaveFile's commit renames even when the flush inside it failed, so
    // the flush is made and checked here, where a failure can still cancel.
    if (!file_->flush() || file_->error() != QFileDevice::NoError) {
        return _fail(file_->errorString().toStdString());
    }
    if (!file_->commit()) {
        error_ = platform::sanitize_utf8(file_->errorString().toStdString());
        if (error_.empty()) {
            error_ = "写入失败";
        }
        return Result<void>::fail(error_);
    }
    return Result<void>::ok();
}

Result<void> write_file_atomically(const std::string& path, std::string_view bytes) {
    AtomicFileWriter writer(path);
    if (Result<void> opened = writer.open(); !opened) {
        return opened;
    }
    if (Result<void> written = writer.write(bytes); !written) {
        return written;
    }
    return writer.commit();
}

bool is_atomic_write_leftover(const std::string& name, const std::string& file_name) {
    // QSaveFile's temporary file is "<name>.XXXXXX".
    constexpr std::size_t SUFFIX = 6;
    if (name.size() != file_name.size() + 1 + SUFFIX || name.compare(0, file_name.size(), file_name) != 0 ||
        name[file_name.size()] != '.') {
        return false;
    }
    const std::string suffix = name.substr(file_name.size() + 1);
    // The import keeps its copy of the old presets as "presets.json.backup".
    if (suffix == "backup") {
        return false;
    }
    for (const char c : suffix) {
        const bool alnum = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum) {
            return false;
        }
    }
    return true;
}

void remove_atomic_write_leftovers(const std::string& directory,
                                   const std::vector<std::string>& file_names) {
    remove_atomic_write_leftovers(directory, [&](const std::string& name) {
        return std::any_of(file_names.begin(), file_names.end(), [&](const std::string& file_name) {
            return is_atomic_write_leftover(name, file_name);
        });
    });
}

void remove_atomic_write_leftovers(const std::string& directory,
                                   const std::function<bool(const std::string&)>& is_leftover) {
    namespace fs = std::filesystem;
    std::error_code error;
    for (fs::directory_iterator it(path_from_utf8(directory), error), end; !error && it != end;
         it.increment(error)) {
        std::error_code remove_error;
        if (is_leftover(utf8_from_path(it->path().filename())) &&
            fs::remove(it->path(), remove_error)) {
            console_line("[信息] 已删除上次中断写入留下的临时文件: " + utf8_from_path(it->path()));
        }
    }
}

std::string damaged_file_name(const std::string& path) {
    const std::string base =
        path + ".damaged-" +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss")).toStdString();
    std::string name = base;
    std::error_code error;
    for (int n = 2;
         std::filesystem::exists(std::filesystem::symlink_status(path_from_utf8(name), error));
         ++n) {
        name = base + "-" + std::to_string(n);
    }
    return name;
}

}  // namespace tessera
