#pragma once

#include <string>
#include <vector>

#include "core/save_manager/save_backup_store.h"
#include "core/save_manager/steam_accounts.h"

namespace tessera {

// One Steam folder's accounts with the store of their saves and backups, for
// the callers that need both (the save page, a save-load run): the store
// follows the save folder of the Steam folder in use.
class SaveManager {
  public:
    // An empty folder is replaced by the first default Steam folder that holds
    // the login file. Loads the accounts and creates BACKUP_DIR.
    explicit SaveManager(const std::string& steam_path = "");

    static std::string backup_dir() { return SaveBackupStore::backup_dir(); }
    static SaveLocations find_locations(const std::string& steam_path_setting) {
        return SteamAccounts::find_locations(steam_path_setting);
    }

    const std::string& steam_path() const { return accounts_.steam_path(); }
    SaveLocations locations() const { return accounts_.locations(); }
    const SteamUsers& get_users() const { return accounts_.get_users(); }
    std::string get_most_recent_user() const { return accounts_.get_most_recent_user(); }
    // Takes the folder as it is (no detection), reads the accounts again and
    // moves the store to that folder's saves.
    void set_steam_path(const std::string& steam_path);

    std::string get_save_path(const std::string& steam_id) const {
        return store_.get_save_path(steam_id);
    }
    SaveInfo get_save_info(const std::string& steam_id) const {
        return store_.get_save_info(steam_id);
    }
    std::vector<BackupEntry> get_backups(const std::string& steam_id) const {
        return store_.get_backups(steam_id);
    }
    std::string backup_path(const std::string& steam_id, const std::string& backup_name) const {
        return store_.backup_path(steam_id, backup_name);
    }
    SaveResult backup_save(const std::string& steam_id, const std::string& backup_name = "") {
        return store_.backup_save(steam_id, backup_name);
    }
    SaveResult replace_backup(const std::string& steam_id, const std::string& backup_name) {
        return store_.replace_backup(steam_id, backup_name);
    }
    SaveResult restore_save(const std::string& steam_id, const std::string& backup_path) {
        return store_.restore_save(steam_id, backup_path);
    }
    SaveResult rename_backup(const std::string& backup_path, const std::string& new_name) {
        return store_.rename_backup(backup_path, new_name);
    }
    SaveResult delete_backup(const std::string& backup_path) {
        return store_.delete_backup(backup_path);
    }

  private:
    SteamAccounts accounts_;
    SaveBackupStore store_;
};

}  // namespace tessera
