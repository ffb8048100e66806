#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/save_manager/backup_name.h"

namespace tessera {

class VdfBlock;

struct SteamUser {
    std::string name;             // PersonaName, else AccountName, else the Steam ID
    std::string account_name;     // empty when the login file gives none
    bool most_recent = false;     // Steam's "MostRecent" is "1"
    std::uint64_t timestamp = 0;  // Steam's "Timestamp" of the last login; 0 when absent
};

// Accounts in the order in which Steam's login file lists them, keyed by Steam ID.
using SteamUsers = std::vector<std::pair<std::string, SteamUser>>;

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

struct SaveResult {
    bool success = false;
    std::string message;  // shown to the player as it is
};

// Where a store looks for Steam and the saves, with a line for the player on each.
struct SaveLocations {
    std::string steam_path;     // empty when no Steam folder was given or found
    std::string save_dir_base;  // the folder of one save folder per Steam ID
    bool login_file_found = false;
    std::string steam_note;  // the Steam folder in use, or why there is none; empty on Windows
    std::string save_note;   // the save folder, or that it does not exist; empty on Windows
};

// The only access to the game's save files and the player's backups of them:
// finds the Steam accounts, and copies each account's save into named backups
// (one folder per account below BACKUP_DIR) and back. Nothing throws; every
// operation that changes files returns a SaveResult. Paths are UTF-8 text.
// Only regular files directly inside an account's save and backup folders
// are listed, read or written; symbolic links there or as BACKUP_DIR itself,
// and paths handed in that lead anywhere else, are refused with a message.
class SaveManager {
  public:
    static constexpr char SAVE_FILENAME[] = "NR0000.sl2";
    static constexpr char BACKUP_EXTENSION[] = ".sl2";

    // An empty folder is replaced by the first default Steam folder that holds
    // the login file. Loads the accounts and creates BACKUP_DIR.
    explicit SaveManager(const std::string& steam_path = "");

    // BACKUP_DIR: "data/save_backups" below the application root.
    static std::string backup_dir();
    // The folders a store built with this Steam folder setting would use.
    static SaveLocations find_locations(const std::string& steam_path_setting);

    const std::string& steam_path() const { return steam_path_; }
    SaveLocations locations() const;

    const SteamUsers& get_users() const { return users_; }
    // The first account marked most recent, else the one with the latest
    // login time stamp, else the first one; empty when there is none.
    std::string get_most_recent_user() const;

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

    // Takes the folder as it is (no detection) and reads the accounts again.
    void set_steam_path(const std::string& steam_path);

  private:
    static std::filesystem::path _detect_steam_path();
    static SaveLocations _locations(const std::filesystem::path& steam_path,
                                    const std::filesystem::path& save_dir_base);
    static VdfBlock _parse_vdf(const std::filesystem::path& login_file, std::string& error);
    void _load_steam_users();
    std::filesystem::path _account_backup_dir(const std::string& steam_id) const;
    SaveResult _backup(const std::string& steam_id, const std::string& backup_name, bool replace);
    // Empty when `backup` is a backup file of the account (empty: of the
    // account whose folder it names); else why not.
    std::string _check_backup(const std::filesystem::path& backup, std::string steam_id = "") const;
    // Empty when the account's backup folder, and the folder of all backups,
    // pass check_store_folder; else why not.
    std::string _check_backup_folder(const std::string& steam_id) const;
    void _remove_copy_leftovers() const;

    std::string steam_path_;
    std::filesystem::path save_dir_base_;
    std::filesystem::path backup_dir_;
    SteamUsers users_;
};

// Steam IDs name folders, so only decimal digits are accepted as one.
bool is_steam_id(const std::string& text);


}  // namespace tessera
