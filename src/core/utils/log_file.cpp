#include "core/utils/log_file.h"

#include "core/utils/path_text.h"
#include "core/utils/paths.h"

namespace tessera {

std::string log_folder() {
    return utf8_from_path(
        (path_from_utf8(get_app_root()) / path_from_utf8(LOG_DIR)).lexically_normal());
}

void start_log_file(platform::LogFileLimits limits) {
    platform::open_log_file(path_from_utf8(log_folder()) / LOG_FILE_NAME, limits);
}

}  // namespace tessera
