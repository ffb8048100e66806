#include "core/utils/root_layout.h"

#include "core/utils/path_text.h"

namespace fs = std::filesystem;

namespace tessera {
namespace {

bool is_inside_or_at(const fs::path& path, const fs::path& directory) {
    const auto relative = path.lexically_relative(directory);
    return !relative.empty() && *relative.begin() != "..";
}

fs::path shared_folder_beside(const fs::path& exe_dir) {
    if (exe_dir.filename() != "bin") {
        return {};
    }
    const fs::path shared = exe_dir.parent_path() / "share" / PACKAGE_FOLDER;
    std::error_code error;
    return fs::is_directory(shared, error) ? shared : fs::path();
}

// The XDG base directory rule: a relative XDG_DATA_HOME is to be ignored.
RootLayout user_data_root(const RootClues& clues) {
    RootLayout layout;
    const fs::path xdg = path_from_utf8(clues.xdg_data_home);
    if (!clues.xdg_data_home.empty() && xdg.is_absolute()) {
        layout.app_root = xdg / PACKAGE_FOLDER;
        return layout;
    }
    if (!clues.xdg_data_home.empty()) {
        layout.warnings.push_back("[警告] XDG_DATA_HOME 不是绝对路径，已忽略: " +
                                  clues.xdg_data_home);
    }
    const fs::path home = path_from_utf8(clues.home);
    if (!clues.home.empty() && home.is_absolute()) {
        layout.app_root = home / ".local" / "share" / PACKAGE_FOLDER;
        return layout;
    }
    layout.app_root = clues.temp_dir / PACKAGE_FOLDER;
    layout.warnings.push_back("[错误] 没有可用的 HOME 或 XDG_DATA_HOME，用户数据暂存于 " +
                              utf8_from_path(layout.app_root) +
                              "，清理临时文件时会丢失；请设置 HOME 后重新启动");
    return layout;
}

}  // namespace

RootLayout choose_root_layout(const RootClues& clues) {
    if (is_inside_or_at(clues.exe_dir, clues.build_dir)) {
        return {clues.source_dir, clues.source_dir, {}};
    }
    if (const fs::path shared = shared_folder_beside(clues.exe_dir); !shared.empty()) {
        RootLayout layout = user_data_root(clues);
        layout.resource_root = shared;
        return layout;
    }
    return {clues.exe_dir, clues.exe_dir, {}};
}

}  // namespace tessera
