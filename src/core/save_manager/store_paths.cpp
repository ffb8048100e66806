#include "core/save_manager/store_paths.h"

#include "core/utils/path_text.h"

namespace fs = std::filesystem;

namespace tessera {

Result<void> check_store_folder(const fs::path& folder) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(folder, error);
    if (fs::is_symlink(status)) {
        return Result<void>::fail("文件夹是符号链接，已拒绝: " + utf8_from_path(folder));
    }
    if (fs::exists(status) && !fs::is_directory(status)) {
        return Result<void>::fail("不是文件夹: " + utf8_from_path(folder));
    }
    return Result<void>::ok();
}

Result<void> check_store_file(const fs::path& file) {
    std::error_code error;
    const fs::file_status status = fs::symlink_status(file, error);
    if (fs::is_symlink(status)) {
        return Result<void>::fail("文件是符号链接，已拒绝: " + utf8_from_path(file.filename()));
    }
    if (fs::exists(status) && !fs::is_regular_file(status)) {
        return Result<void>::fail("不是普通文件: " + utf8_from_path(file.filename()));
    }
    return Result<void>::ok();
}

Result<void> check_file_directly_in(const fs::path& file, const fs::path& folder) {
    if (Result<void> checked = check_store_file(file); !checked) {
        return checked;
    }
    if (Result<void> checked = check_store_folder(folder); !checked) {
        return checked;
    }
    std::error_code error;
    const fs::path parent = fs::canonical(fs::absolute(file, error).parent_path(), error);
    const fs::path expected = error ? fs::path() : fs::canonical(folder, error);
    if (error || parent.empty() || parent != expected) {
        return Result<void>::fail("文件不在该账号的文件夹中，已拒绝: " + utf8_from_path(file));
    }
    return Result<void>::ok();
}

}  // namespace tessera
