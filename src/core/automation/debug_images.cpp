#include "core/automation/debug_images.h"

#include <chrono>
#include <ctime>
#include <filesystem>

#include "core/utils/console.h"
#include "core/utils/image_file.h"

namespace fs = std::filesystem;

namespace tessera {

std::string debug_image_name(const std::string& name) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d_%H%M%S", &local);
    char ms[8];
    std::snprintf(ms, sizeof ms, "%03d", static_cast<int>(millis));
    return name + "_" + stamp + "_" + ms + ".png";
}

void prepare_debug_dir(const std::string& directory) {
    std::error_code error;
    fs::create_directories(directory, error);
    if (error) {
        console_line("[警告] 无法创建调试图像目录 " + directory + ": " + error.message());
        return;
    }
    long long bytes = 0;
    long long files = 0;
    for (fs::directory_iterator it(directory, error), end; !error && it != end;
         it.increment(error)) {
        std::error_code size_error;
        const auto size = it->file_size(size_error);
        if (!size_error)
            bytes += static_cast<long long>(size);
        ++files;
    }
    if (bytes > DEBUG_DIR_WARN_BYTES || files > DEBUG_DIR_WARN_FILES) {
        console_line("[警告] 调试图像目录 " + fs::absolute(directory).string() + " 已有 " +
                     std::to_string(files) + " 个文件 (" + fixed(bytes / 1048576.0, 1) +
                     " MB)，程序不会自动清理，可手动删除其中的文件");
    }
}

std::string save_debug_image(const std::string& directory, const cv::Mat& image,
                             const std::string& name) {
    const std::string path = (fs::path(directory) / debug_image_name(name)).string();
    if (image.empty()) {
        console_line("  [警告] 图像为空，未保存: " + path);
        return {};
    }
    std::error_code dir_error;  // the user may have deleted the folder meanwhile
    fs::create_directories(directory, dir_error);
    if (const std::string error = write_image_file(path, image); !error.empty()) {
        console_line("  [警告] 保存图像失败: " + path + " (" + error + ")");
        return {};
    }
    console_line("  [调试] 保存图像: " + path);
    return path;
}

}  // namespace tessera
