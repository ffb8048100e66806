#include "core/save_manager/backup_name.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace tessera {

std::string clean_backup_name(const std::string& name) {
    std::string cleaned = name;
    // The nine characters are ASCII, and UTF-8 never uses ASCII bytes inside
    // a longer sequence, so a byte-wise replacement is safe.
    for (char& c : cleaned) {
        if (std::string_view("<>:/\\|?*\"").find(c) != std::string_view::npos) {
            c = '_';
        }
    }
    return cleaned;
}

namespace {

bool is_device_name(std::string_view name) {
    // Windows takes the part before the first dot, trailing spaces dropped.
    name = name.substr(0, name.find('.'));
    while (!name.empty() && name.back() == ' ') {
        name.remove_suffix(1);
    }
    std::string upper(name);
    std::transform(upper.begin(), upper.end(), upper.begin(),
                   [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; });
    static constexpr std::array<std::string_view, 4> PLAIN = {"CON", "PRN", "AUX", "NUL"};
    if (std::find(PLAIN.begin(), PLAIN.end(), upper) != PLAIN.end()) {
        return true;
    }
    return upper.size() == 4 && (upper.starts_with("COM") || upper.starts_with("LPT")) &&
           upper[3] >= '1' && upper[3] <= '9';
}

}  // namespace

std::string backup_name_problem(const std::string& name) {
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return "备份名称不能包含控制字符";
        }
    }
    if (is_device_name(name)) {
        return "备份名称不能是Windows保留的设备名: " + name;
    }
    return "";
}

}  // namespace tessera
