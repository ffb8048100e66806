#include "core/save_manager/save_backup_store.h"

#include <QDateTime>
#include <QFileInfo>
#include <algorithm>
#include <system_error>

#include "core/save_manager/save_file_copy.h"
#include "core/save_manager/store_paths.h"
#include "core/utils/atomic_file.h"
#include "core/utils/console.h"
#include "core/utils/path_text.h"
#include "core/utils/paths.h"

namespace fs = std::filesystem;

namespace tessera {
namespace {

constexpr char BACKUP_DIR_RELATIVE[] = "data/save_backups";
constexpr char TIME_FORMAT[] = "yyyy-MM-dd HH:mm:ss";
constexpr char INVALID_STEAM_ID[] = "无效的Steam ID";

QString qt_path(const fs::path& path) {
    return QString::fromStdString(utf8_from_path(path));
}

bool file_exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(path, error);
}

// A dangling link counts as taken too, so a copy is never written through it.
bool name_taken(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

SaveResult ok(std::string message) {
    return SaveResult::ok(std::move(message));
}

SaveResult fail(std::string message) {
    return SaveResult::fail(std::move(message));
}

}  // namespace

SaveBackupStore::SaveBackupStore(const fs::path& save_dir_base)
    : save_dir_base_(save_dir_base), backup_dir_(path_from_utf8(backup_dir())) {
    std::error_code error;
    fs::create_directories(backup_dir_, error);
    if (error) {
        console_line("[错误] 无法创建备份目录 " + utf8_from_path(backup_dir_) + ": " +
                     error.message());
    }
    _remove_copy_leftovers();
}

void SaveBackupStore::set_save_dir_base(const fs::path& save_dir_base) {
    save_dir_base_ = save_dir_base;
}

void SaveBackupStore::_remove_copy_leftovers() const {
    // A copy cut short leaves "<name>.XXXXXX" beside its target. Copies run
    // on the thread that owns their store, and a store is built only while
    // none of this process's copies is under way.
    const auto account_folders = [](const fs::path& base) {
        std::vector<fs::path> folders;
        std::error_code error;
        for (fs::directory_iterator it(base, error), end; !error && it != end;
             it.increment(error)) {
            std::error_code type_error;
            if (is_steam_id(utf8_from_path(it->path().filename())) &&
                it->symlink_status(type_error).type() == fs::file_type::directory) {
                folders.push_back(it->path());
            }
        }
        return folders;
    };
    const std::string save = SAVE_FILENAME;
    for (const fs::path& folder : account_folders(save_dir_base_)) {
        remove_atomic_write_leftovers(utf8_from_path(folder), {save, save + ".bak"});
    }
    const Result<void> backups_checked = check_store_folder(backup_dir_);
    if (!backups_checked) {
        console_line("[警告] 不清理备份文件夹: " + backups_checked.error());
    }
    for (const fs::path& folder :
         backups_checked ? account_folders(backup_dir_) : std::vector<fs::path>()) {
        remove_atomic_write_leftovers(utf8_from_path(folder), [](const std::string& name) {
            constexpr std::size_t SUFFIX = 7;  // ".XXXXXX"
            return name.size() > SUFFIX &&
                   std::string_view(name)
                       .substr(0, name.size() - SUFFIX)
                       .ends_with(BACKUP_EXTENSION) &&
                   is_atomic_write_leftover(name, name.substr(0, name.size() - SUFFIX));
        });
    }
}

std::string SaveBackupStore::backup_dir() {
    // Resolved up to the data folder only: a link as this folder itself must
    // still be seen as one, to be refused.
    const fs::path relative = path_from_utf8(BACKUP_DIR_RELATIVE);
    const fs::path data =
        path_from_utf8(get_user_data_path_or_report(utf8_from_path(relative.parent_path())));
    return utf8_from_path(data / relative.filename());
}

std::string SaveBackupStore::get_save_path(const std::string& steam_id) const {
    return utf8_from_path(save_dir_base_ / path_from_utf8(steam_id) / SAVE_FILENAME);
}

SaveInfo SaveBackupStore::get_save_info(const std::string& steam_id) const {
    if (!is_steam_id(steam_id)) {
        return {};
    }
    const QFileInfo info(QString::fromStdString(get_save_path(steam_id)));
    if (!info.exists()) {
        return {};
    }
    return {true, info.lastModified().toString(TIME_FORMAT).toStdString(),
            std::uintmax_t(info.size())};
}

fs::path SaveBackupStore::_account_backup_dir(const std::string& steam_id) const {
    return backup_dir_ / path_from_utf8(steam_id);
}

std::vector<BackupEntry> SaveBackupStore::get_backups(const std::string& steam_id) const {
    std::vector<BackupEntry> backups;
    if (!is_steam_id(steam_id)) {
        return backups;
    }
    const fs::path folder = _account_backup_dir(steam_id);
    if (const Result<void> checked = _check_backup_folder(steam_id); !checked) {
        console_line("[警告] 不列出备份: " + checked.error());
        return backups;
    }
    std::error_code error;
    fs::directory_iterator it(folder, error);
    for (; !error && it != fs::directory_iterator(); it.increment(error)) {
        const std::string filename = utf8_from_path(it->path().filename());
        if (!filename.ends_with(BACKUP_EXTENSION)) {
            continue;
        }
        std::error_code type_error;
        const fs::file_type type = it->symlink_status(type_error).type();
        if (type == fs::file_type::symlink) {
            console_line("[警告] 跳过备份文件夹中的符号链接: " + utf8_from_path(it->path()));
        }
        if (type != fs::file_type::regular) {
            continue;
        }
        const QFileInfo info(qt_path(it->path()));
        backups.push_back(
            {filename,
             filename.substr(0, filename.size() - std::string_view(BACKUP_EXTENSION).size()),
             utf8_from_path(it->path()), info.lastModified().toString(TIME_FORMAT).toStdString(),
             std::uintmax_t(info.size())});
    }
    std::stable_sort(backups.begin(), backups.end(), [](const auto& a, const auto& b) {
        return a.modified_time > b.modified_time;
    });
    return backups;
}

std::string SaveBackupStore::backup_path(const std::string& steam_id,
                                         const std::string& backup_name) const {
    if (!is_steam_id(steam_id)) {
        return {};
    }
    return utf8_from_path(_account_backup_dir(steam_id) /
                          path_from_utf8(clean_backup_name(backup_name) + BACKUP_EXTENSION));
}

SaveResult SaveBackupStore::backup_save(const std::string& steam_id,
                                        const std::string& backup_name) {
    return _backup(steam_id, backup_name, false);
}

SaveResult SaveBackupStore::replace_backup(const std::string& steam_id,
                                           const std::string& backup_name) {
    return _backup(steam_id, backup_name, true);
}

SaveResult SaveBackupStore::_backup(const std::string& steam_id, const std::string& backup_name,
                                    bool replace) {
    if (!is_steam_id(steam_id)) {
        return fail(std::string("备份失败: ") + INVALID_STEAM_ID);
    }
    const fs::path save = path_from_utf8(get_save_path(steam_id));
    if (!file_exists(save)) {
        return fail("存档文件不存在");
    }
    for (const Result<void>& checked :
         {check_store_folder(save.parent_path()), check_store_file(save)}) {
        if (!checked) {
            return fail("备份失败: " + checked.error());
        }
    }
    const std::string name = clean_backup_name(
        backup_name.empty() ? QDateTime::currentDateTime().toString("yyyyMMdd_HHmmss").toStdString()
                            : backup_name);
    if (const Result<void> checked = check_backup_name(name); !checked) {
        return fail("备份失败: " + checked.error());
    }
    const fs::path folder = _account_backup_dir(steam_id);
    if (const Result<void> checked = _check_backup_folder(steam_id); !checked) {
        return fail("备份失败: " + checked.error());
    }
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) {
        return fail("备份失败: " + error.message());
    }
    const fs::path target = path_from_utf8(backup_path(steam_id, name));
    if (!replace && name_taken(target)) {
        return fail("已存在同名备份: " + name);
    }
    if (const Result<void> checked = check_store_file(target); !checked) {
        return fail("备份失败: " + checked.error());
    }
    if (const Result<void> copied = copy_file_whole(save, target); !copied) {
        return fail("备份失败: " + copied.error());
    }
    return ok("备份成功: " + name);
}

SaveResult SaveBackupStore::restore_save(const std::string& steam_id,
                                         const std::string& backup_path) {
    const fs::path backup = path_from_utf8(backup_path);
    if (!file_exists(backup)) {
        return fail("备份文件不存在");
    }
    if (!is_steam_id(steam_id)) {
        return fail(std::string("恢复失败: ") + INVALID_STEAM_ID);
    }
    if (const Result<void> checked = _check_backup(backup, steam_id); !checked) {
        return fail("恢复失败: " + checked.error());
    }
    const fs::path save = path_from_utf8(get_save_path(steam_id));
    fs::path previous = save;
    previous += ".bak";
    for (const Result<void>& checked : {check_store_folder(save.parent_path()),
                                        check_store_file(save), check_store_file(previous)}) {
        if (!checked) {
            return fail("恢复失败: " + checked.error());
        }
    }
    std::error_code error;
    fs::create_directories(save.parent_path(), error);
    if (error) {
        return fail("恢复失败: " + error.message());
    }
    if (file_exists(save)) {
        if (const Result<void> copied = copy_file_whole(save, previous); !copied) {
            return fail("恢复失败: " + copied.error());
        }
    }
    if (const Result<void> copied = copy_file_whole(backup, save); !copied) {
        return fail("恢复失败: " + copied.error());
    }
    return ok("存档恢复成功");
}

Result<void> SaveBackupStore::_check_backup(const fs::path& backup, std::string steam_id) const {
    if (steam_id.empty()) {
        steam_id = utf8_from_path(fs::absolute(backup).parent_path().filename());
    }
    if (!is_steam_id(steam_id)) {
        return Result<void>::fail("文件不在备份文件夹中，已拒绝: " + utf8_from_path(backup));
    }
    if (!utf8_from_path(backup.filename()).ends_with(BACKUP_EXTENSION)) {
        return Result<void>::fail("不是备份文件: " + utf8_from_path(backup.filename()));
    }
    if (Result<void> checked = check_store_folder(backup_dir_); !checked) {
        return checked;
    }
    return check_file_directly_in(backup, _account_backup_dir(steam_id));
}

Result<void> SaveBackupStore::_check_backup_folder(const std::string& steam_id) const {
    // A link as the folder of all backups leads every account's folder
    // elsewhere, as a link as one account's folder does.
    if (Result<void> checked = check_store_folder(backup_dir_); !checked) {
        return checked;
    }
    return check_store_folder(_account_backup_dir(steam_id));
}

SaveResult SaveBackupStore::rename_backup(const std::string& backup_path,
                                          const std::string& new_name) {
    const fs::path backup = path_from_utf8(backup_path);
    if (!file_exists(backup)) {
        return fail("备份文件不存在");
    }
    if (const Result<void> checked = _check_backup(backup); !checked) {
        return fail("重命名失败: " + checked.error());
    }
    const std::string name = clean_backup_name(new_name);
    if (const Result<void> checked = check_backup_name(name); !checked) {
        return fail("重命名失败: " + checked.error());
    }
    const fs::path target = backup.parent_path() / path_from_utf8(name + BACKUP_EXTENSION);
    if (name_taken(target)) {
        return fail("已存在同名备份: " + name);
    }
    std::error_code error;
    fs::rename(backup, target, error);
    if (error) {
        return fail("重命名失败: " + error.message());
    }
    return ok("重命名成功: " + name);
}

SaveResult SaveBackupStore::delete_backup(const std::string& backup_path) {
    const fs::path backup = path_from_utf8(backup_path);
    if (!file_exists(backup)) {
        return fail("备份文件不存在");
    }
    if (const Result<void> checked = _check_backup(backup); !checked) {
        return fail("删除失败: " + checked.error());
    }
    std::error_code error;
    fs::remove(backup, error);
    if (error) {
        return fail("删除失败: " + error.message());
    }
    return ok("删除成功");
}

}  // namespace tessera
