#pragma once

#include <filesystem>
#include <string>
#include <vector>

// Where Steam and the game keep their files on this platform. On Windows
// these are the native folders; on Linux the game runs through Proton, so its
// save lives inside the game's Proton prefix below the Steam folder.
namespace tessera {

// DEFAULT_STEAM_PATHS: the Steam folders tried, in order, when none is given.
std::vector<std::filesystem::path> default_steam_paths();

// SAVE_DIR_BASE for a store that uses `steam_path` (may be empty): the folder
// that holds one save folder per Steam ID.
std::filesystem::path save_dir_base(const std::filesystem::path& steam_path);

// The "steam_path" that a first start writes into the settings.
std::string default_steam_path_setting();

// A line for the player on each folder: which Steam folder and which save
// folder are in use, or that none was found. Both empty where the folders
// are the fixed Windows ones and need no explaining.
struct LocationNotes {
    std::string steam;
    std::string save;
};
LocationNotes describe_save_locations(const std::filesystem::path& steam_path,
                                      const std::filesystem::path& save_dir_base);

inline std::filesystem::path login_file_of(const std::filesystem::path& steam_path) {
    return steam_path / "config" / "loginusers.vdf";
}

}  // namespace tessera
