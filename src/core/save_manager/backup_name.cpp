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
    static constexpr std::array<std::string_view, 6> PLAIN = {"CON", "PRN",    "AUX",
                                                              "NUL", "CONIN$", "CONOUT$"};
    if (std::find(PLAIN.begin(), PLAIN.end(), upper) != PLAIN.end()) {
        return true;
    }
    if (!upper.starts_with("COM") && !upper.starts_with("LPT")) {
        return false;
    }
    // A digit, or the superscripts Windows also takes for one: ¹ ² ³.
    const std::string_view port = std::string_view(upper).substr(3);
    return (port.size() == 1 && port[0] >= '0' && port[0] <= '9') || port == "\u00b9" ||
           port == "\u00b2" || port == "\u00b3";
}

// Dots and spaces alone name no file Windows keeps as written, and "." and
// ".." name folders.
bool is_dots_and_spaces(std::string_view name) {
    return name.find_first_not_of(". ") == std::string_view::npos;
}

}  // namespace

Result<void> check_backup_name(const std::string& name) {
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return Result<void>::fail("备份名称不能包含控制字符");
        }
    }
    if (is_dots_and_spaces(name)) {
        return Result<void>::fail(name.find('.') == std::string::npos
                                      ? "备份名称不能为空"
                                      : "备份名称不能只由点和空格组成: " + name);
    }
    if (is_device_name(name)) {
        return Result<void>::fail("备份名称不能是Windows保留的设备名: " + name);
    }
    return Result<void>::ok();
}

}  // namespace tessera
