#include <cstdlib>
#include <system_error>

#include "core/save_manager/steam_locations.h"
#include "core/utils/path_text.h"

namespace tessera {
namespace {

// The game's Steam app ID names its Proton prefix.
constexpr char PROTON_SAVE_DIR[] =
    "steamapps/compatdata/2622380/pfx/drive_c/users/steamuser/AppData/Roaming/Nightreign";

const char* environment(const char* name) {
    const char* value = std::getenv(name);
    return (value == nullptr || *value == '\0') ? nullptr : value;
}

bool folder_exists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

bool file_exists(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

std::string steam_line(const std::filesystem::path& steam_path) {
    if (steam_path.empty()) {
        std::string tried;
        for (const std::filesystem::path& path : default_steam_paths()) {
            tried += (tried.empty() ? "" : "、") + utf8_from_path(path);
        }
        return tried.empty() ? "未找到Steam目录" : "未找到Steam目录（已查找: " + tried + "）";
    }
    const std::string line = "Steam目录: " + utf8_from_path(steam_path);
    return file_exists(login_file_of(steam_path)) ? line
                                                  : line + "（其中没有 config/loginusers.vdf）";
}

std::string save_line(const std::filesystem::path& steam_path,
                      const std::filesystem::path& save_dir) {
    if (folder_exists(save_dir)) {
        return "存档目录: " + utf8_from_path(save_dir);
    }
    if (steam_path.empty() && environment("APPDATA") == nullptr) {
        return "未找到存档目录";
    }
    return "未找到存档目录: " + utf8_from_path(save_dir);
}

}  // namespace

std::vector<std::filesystem::path> default_steam_paths() {
    const char* home = environment("HOME");
    if (home == nullptr) {
        return {};
    }
    const std::filesystem::path base(home);
    return {base / ".steam/steam", base / ".local/share/Steam",
            base / ".var/app/com.valvesoftware.Steam/.local/share/Steam"};
}

std::filesystem::path save_dir_base(const std::filesystem::path& steam_path) {
    // An APPDATA that is set (a Windows-like set-up, or a test) wins, as on Windows.
    if (const char* appdata = environment("APPDATA")) {
        return std::filesystem::path(appdata) / "Nightreign";
    }
    if (steam_path.empty()) {
        return "Nightreign";
    }
    return steam_path / PROTON_SAVE_DIR;
}

std::string default_steam_path_setting() {
    // Three usual folders and no fixed drive: leave it to detection.
    return "";
}

LocationNotes describe_save_locations(const std::filesystem::path& steam_path,
                                      const std::filesystem::path& save_dir) {
    return {steam_line(steam_path), save_line(steam_path, save_dir)};
}

}  // namespace tessera
