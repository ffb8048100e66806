#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/save_manager/backup_name.h"
#include "core/save_manager/steam_id.h"
#include "core/utils/result.h"

namespace tessera {

struct SaveInfo {
    bool exists = false;
    std::string modified_time;  // local time, "%Y-%m-%d %H:%M:%S"; empty when missing
    std::uintmax_t size = 0;
};

struct BackupEntry {
    std::string filename;      // "before boss.sl2"
    std::string display_name;  // the file name without ".sl2"
    std::string path;
    std::string modified_time;
    std::uintmax_t size = 0;
};

// Done, with the line shown to the player, or the line that says why not;
// either is shown as it is.
using SaveResult = Result<std::string>;

// The only access to the game's save files and the player's backups of them:
// copies each account's save into named backups (one folder per account
// below BACKUP_DIR) and back. Nothing throws; every operation that changes
// files returns a SaveResult. Paths are UTF-8 text. Only regular files
// directly inside an account's save and backup folders are listed, read or
// written; symbolic links there or as BACKUP_DIR itself, and paths handed in
// that lead anywhere else, are refused with a message.
class SaveBackupStore {
  public:
    static constexpr char SAVE_FILENAME[] = "NR0000.sl2";
    static constexpr char BACKUP_EXTENSION[] = ".sl2";

    // `save_dir_base`: the folder of one save folder per Steam ID. Creates
    // BACKUP_DIR and removes what copies cut short left in both folders.
    explicit SaveBackupStore(const std::filesystem::path& save_dir_base);

    // BACKUP_DIR: "data/save_backups" below the application root.
    static std::string backup_dir();

    // Another folder of save folders (the Steam folder changed); nothing is cleaned there.
    void set_save_dir_base(const std::filesystem::path& save_dir_base);

    std::string get_save_path(const std::string& steam_id) const;
    SaveInfo get_save_info(const std::string& steam_id) const;
    // Newest first by modification time.
    std::vector<BackupEntry> get_backups(const std::string& steam_id) const;

    // Where backup_save puts the backup of this name (cleaned, with the
    // extension); empty for a Steam ID that is not one.
    std::string backup_path(const std::string& steam_id, const std::string& backup_name) const;
    SaveResult backup_save(const std::string& steam_id, const std::string& backup_name = "");
    // The same, over a backup of that name if there is one: the old backup
    // stays whole until the new copy is complete.
    SaveResult replace_backup(const std::string& steam_id, const std::string& backup_name);
    SaveResult restore_save(const std::string& steam_id, const std::string& backup_path);
    SaveResult rename_backup(const std::string& backup_path, const std::string& new_name);
    SaveResult delete_backup(const std::string& backup_path);

  private:
    std::filesystem::path _account_backup_dir(const std::string& steam_id) const;
    SaveResult _backup(const std::string& steam_id, const std::string& backup_name, bool replace);
    // Fails, saying why, unless `backup` is a backup file of the account
    // (empty: of the account whose folder it names).
    Result<void> _check_backup(const std::filesystem::path& backup,
                               std::string steam_id = "") const;
    // Fails, saying why, unless the account's backup folder and the folder
    // of all backups pass check_store_folder.
    Result<void> _check_backup_folder(const std::string& steam_id) const;
    void _remove_copy_leftovers() const;

    std::filesystem::path save_dir_base_;
    std::filesystem::path backup_dir_;
};

}  // namespace tessera
