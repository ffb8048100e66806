#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "core/save_manager/steam_id.h"
#include "core/utils/result.h"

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

// Where a store looks for Steam and the saves, with a line for the player on each.
struct SaveLocations {
    std::string steam_path;     // empty when no Steam folder was given or found
    std::string save_dir_base;  // the folder of one save folder per Steam ID
    bool login_file_found = false;
    std::string steam_note;  // the Steam folder in use, or why there is none; empty on Windows
    std::string save_note;   // the save folder, or that it does not exist; empty on Windows
};

// The Steam side of the saves: the Steam folder in use, the accounts its
// login file lists, and the folder the game keeps their saves in. Reads
// files only; nothing throws. Paths are UTF-8 text.
class SteamAccounts {
  public:
    // An empty folder is replaced by the first default Steam folder that holds
    // the login file. Loads the accounts.
    explicit SteamAccounts(const std::string& steam_path = "");

    // The folders a store built with this Steam folder setting would use.
    static SaveLocations find_locations(const std::string& steam_path_setting);

    const std::string& steam_path() const { return steam_path_; }
    // The folder of one save folder per Steam ID, for this Steam folder.
    const std::filesystem::path& save_dir_base() const { return save_dir_base_; }
    SaveLocations locations() const;

    const SteamUsers& get_users() const { return users_; }
    // The first account marked most recent, else the one with the latest
    // login time stamp, else the first one; empty when there is none.
    std::string get_most_recent_user() const;

    // Takes the folder as it is (no detection) and reads the accounts again.
    void set_steam_path(const std::string& steam_path);

  private:
    static std::filesystem::path _detect_steam_path();
    static SaveLocations _locations(const std::filesystem::path& steam_path,
                                    const std::filesystem::path& save_dir_base);
    static Result<VdfBlock> _parse_vdf(const std::filesystem::path& login_file);
    void _load_steam_users();

    std::string steam_path_;
    std::filesystem::path save_dir_base_;
    SteamUsers users_;
};

}  // namespace tessera
