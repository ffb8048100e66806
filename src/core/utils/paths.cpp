#include "core/utils/paths.h"

#include <cstdio>
#include <filesystem>
#include <mutex>

#include "core/utils/executable_dir.h"

namespace fs = std::filesystem;

namespace tessera {
namespace {

std::mutex override_mutex;
fs::path app_root_override;
fs::path resource_root_override;

bool is_inside(const fs::path& path, const fs::path& directory) {
    const auto relative = path.lexically_relative(directory);
    return !relative.empty() && *relative.begin() != "..";
}

// A binary inside the build tree runs from the sources: data and models are
// those of the checkout. Anywhere else it is an installed build and keeps its
// files beside itself.
fs::path default_root() {
    const fs::path exe_dir = fs::weakly_canonical(executable_dir());
    const fs::path build_dir = fs::weakly_canonical(fs::path(TESSERA_BUILD_DIR));
    if (is_inside(exe_dir, build_dir) || exe_dir == build_dir) {
        return fs::weakly_canonical(fs::path(TESSERA_SOURCE_DIR));
    }
    return exe_dir;
}

fs::path app_root_path() {
    std::lock_guard lock(override_mutex);
    return app_root_override.empty() ? default_root() : app_root_override;
}

fs::path resource_root_path() {
    std::lock_guard lock(override_mutex);
    return resource_root_override.empty() ? default_root() : resource_root_override;
}

std::string normalised(const fs::path& path) {
    return fs::weakly_canonical(fs::absolute(path)).lexically_normal().string();
}

}  // namespace

std::string get_app_root() {
    return app_root_path().string();
}

std::string get_resource_root() {
    return resource_root_path().string();
}

std::string get_resource_path(const std::string& relative) {
    return normalised(resource_root_path() / fs::path(relative));
}

std::string get_user_data_path(const std::string& relative) {
    const fs::path joined = app_root_path() / fs::path(relative);
    ensure_dir(joined.parent_path().string());
    return normalised(joined);
}

std::string get_user_data_path_or_report(const std::string& relative) {
    try {
        return get_user_data_path(relative);
    } catch (const fs::filesystem_error& error) {
        std::fprintf(stderr, "[错误] 无法创建数据目录 %s: %s\n", error.path1().string().c_str(),
                     error.code().message().c_str());
        return normalised(app_root_path() / fs::path(relative));
    }
}

void ensure_dir(const std::string& directory) {
    if (directory.empty()) {
        return;
    }
    // create_directories tolerates a directory that appears meanwhile; it
    // throws only when the directory still is not there.
    fs::create_directories(fs::path(directory));
}

void override_roots(const std::string& app_root, const std::string& resource_root) {
    std::lock_guard lock(override_mutex);
    app_root_override = app_root.empty() ? fs::path() : fs::weakly_canonical(app_root);
    resource_root_override =
        resource_root.empty() ? fs::path() : fs::weakly_canonical(resource_root);
}

}  // namespace tessera
