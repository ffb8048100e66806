#include "core/save_manager/store_paths.h"

#include "core/utils/path_text.h"

namespace fs = std::filesystem;

namespace tessera {

std::string check_store_folder(const fs::path& folder) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(folder, error);
    if (fs::is_symlink(status)) {
        return "文件夹是符号链接，已拒绝: " + utf8_from_path(folder);
    }
    if (fs::exists(status) && !fs::is_directory(status)) {
        return "不是文件夹: " + utf8_from_path(folder);
    }
    return "";
}

std::string check_store_file(const fs::path& file) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(file, error);
    if (fs::is_symlink(status)) {
        return "文件是符号链接，已拒绝: " + utf8_from_path(file.filename());
    }
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        return "不是普通文件: " + utf8_from_path(file.filename());
    }
    return "";
}

std::string check_file_directly_in(const fs::path& file, const fs::path& folder) {
    if (std::string reason = check_store_file(file); !reason.empty()) {
        return reason;
    }
    if (std::string reason = check_store_folder(folder); !reason.empty()) {
        return reason;
    }
    std::error_code error;
    const fs::path parent = fs::canonical(fs::absolute(file, error).parent_path(), error);
    const fs::path expected = error ? fs::path() : fs::canonical(folder, error);
    if (error || parent.empty() || parent != expected) {
        return "文件不在该账号的文件夹中，已拒绝: " + utf8_from_path(file);
    }
    return "";
}

}  // namespace tessera
