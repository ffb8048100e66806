#include "core/utils/paths.h"

#include <filesystem>
#include <mutex>

#include "core/utils/console.h"
#include "core/utils/executable_dir.h"
#include "core/utils/path_text.h"

namespace fs = std::filesystem;

namespace tessera {
namespace {

std::mutex override_mutex;
fs::path app_root_override;
fs::path resource_root_override;

// Absolute, with links resolved as far as the file system lets us look; a
// folder we may not enter or a looping link leaves the rest as written.
fs::path resolved(const fs::path& path) {
    std::error_code error;
    fs::path absolute = fs::absolute(path, error);
    if (error) {
        absolute = path;
    }
    fs::path canonical = fs::weakly_canonical(absolute, error);
    return (error ? absolute : canonical).lexically_normal();
}

bool is_inside(const fs::path& path, const fs::path& directory) {
    const auto relative = path.lexically_relative(directory);
    return !relative.empty() && *relative.begin() != "..";
}

// A binary inside the build tree runs from the sources: data and models are
// those of the checkout. Anywhere else it is an installed build and keeps its
// files beside itself.
fs::path default_root() {
    const fs::path exe_dir = resolved(executable_dir());
    const fs::path build_dir = resolved(path_from_utf8(TESSERA_BUILD_DIR));
    if (is_inside(exe_dir, build_dir) || exe_dir == build_dir) {
        return resolved(path_from_utf8(TESSERA_SOURCE_DIR));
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
    return utf8_from_path(resolved(path));
}

// create_directories tolerates a directory that appears meanwhile; it fails
// only when the directory still is not there.
std::error_code create_directory_chain(const std::string& directory) {
    std::error_code error;
    if (!directory.empty()) {
        fs::create_directories(path_from_utf8(directory), error);
    }
    return error;
}

}  // namespace

std::string get_app_root() {
    return utf8_from_path(app_root_path());
}

std::string get_resource_root() {
    return utf8_from_path(resource_root_path());
}

std::string get_resource_path(const std::string& relative) {
    return normalised(resource_root_path() / path_from_utf8(relative));
}

std::string get_user_data_path(const std::string& relative) {
    const fs::path joined = app_root_path() / path_from_utf8(relative);
    ensure_dir(utf8_from_path(joined.parent_path()));
    return normalised(joined);
}

std::string get_user_data_path_or_report(const std::string& relative) {
    const fs::path joined = app_root_path() / path_from_utf8(relative);
    const std::string parent = utf8_from_path(joined.parent_path());
    if (const std::string error = try_ensure_dir(parent); !error.empty()) {
        console_line("[错误] 无法创建数据目录 " + parent + ": " + error);
    }
    return normalised(joined);
}

std::string try_ensure_dir(const std::string& directory) {
    const std::error_code error = create_directory_chain(directory);
    return error ? error.message() : "";
}

void ensure_dir(const std::string& directory) {
    if (const std::error_code error = create_directory_chain(directory)) {
        throw fs::filesystem_error("cannot create directory", path_from_utf8(directory), error);
    }
}

void override_roots(const std::string& app_root, const std::string& resource_root) {
    std::lock_guard lock(override_mutex);
    app_root_override = app_root.empty() ? fs::path() : resolved(path_from_utf8(app_root));
    resource_root_override =
        resource_root.empty() ? fs::path() : resolved(path_from_utf8(resource_root));
}

}  // namespace tessera
