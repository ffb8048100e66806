#include <stdlib.h>

#include "core/save_manager/steam_locations.h"

namespace tessera {

std::vector<std::filesystem::path> default_steam_paths() {
    return {L"C:\\Program Files (x86)\\Steam", L"C:\\Program Files\\Steam", L"D:\\Steam",
            L"D:\\Program Files (x86)\\Steam", L"D:\\Program Files\\Steam"};
}

std::filesystem::path save_dir_base(const std::filesystem::path&) {
    // The wide form: a user name outside the ANSI code page must survive.
    const wchar_t* appdata = _wgetenv(L"APPDATA");
    if (appdata == nullptr || *appdata == L'\0') {
        return L"Nightreign";
    }
    return std::filesystem::path(appdata) / L"Nightreign";
}

std::string default_steam_path_setting() {
    return "C:\\Program Files (x86)\\Steam";
}

LocationNotes describe_save_locations(const std::filesystem::path&, const std::filesystem::path&) {
    return {};
}

}  // namespace tessera
