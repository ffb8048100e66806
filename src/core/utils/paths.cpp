#include "core/utils/paths.h"

#include <cstdlib>
#include <filesystem>
#include <mutex>

#include "core/utils/console.h"
#include "core/utils/executable_dir.h"
#include "core/utils/path_text.h"
#include "core/utils/root_layout.h"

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

// Decided once: the executable does not move while it runs, and the
// player is told at most once about a missing home.
const RootLayout& default_layout() {
    static const RootLayout layout = [] {
        const auto variable = [](const char* name) {
            const char* value = std::getenv(name);
            return std::string(value ? value : "");
        };
        std::error_code error;
        fs::path temp = fs::temp_directory_path(error);
        RootLayout chosen = choose_root_layout({
            .exe_dir = resolved(executable_dir()),
            .build_dir = resolved(path_from_utf8(TESSERA_BUILD_DIR)),
            .source_dir = resolved(path_from_utf8(TESSERA_SOURCE_DIR)),
            .xdg_data_home = variable("XDG_DATA_HOME"),
            .home = variable("HOME"),
            .temp_dir = error ? fs::path("/tmp") : temp,
        });
        chosen.app_root = resolved(chosen.app_root);
        chosen.resource_root = resolved(chosen.resource_root);
        for (const std::string& warning : chosen.warnings) {
            console_line(warning);
        }
        return chosen;
    }();
    return layout;
}

// The default layout is decided outside the lock: it may print a warning
// and needs no lock of ours.
fs::path app_root_path() {
    const RootLayout& layout = default_layout();
    std::lock_guard lock(override_mutex);
    return app_root_override.empty() ? layout.app_root : app_root_override;
}

fs::path resource_root_path() {
    const RootLayout& layout = default_layout();
    std::lock_guard lock(override_mutex);
    return resource_root_override.empty() ? layout.resource_root : resource_root_override;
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
    if (const Result<void> made = try_ensure_dir(parent); !made) {
        console_line("[错误] 无法创建数据目录 " + parent + ": " + made.error());
    }
    return normalised(joined);
}

Result<void> try_ensure_dir(const std::string& directory) {
    const std::error_code error = create_directory_chain(directory);
    return error ? Result<void>::fail(error.message()) : Result<void>::ok();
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
