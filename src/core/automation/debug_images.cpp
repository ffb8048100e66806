#include "core/automation/debug_images.h"

#include <QDateTime>
#include <filesystem>

#include "core/utils/console.h"
#include "core/utils/image_file.h"
#include "core/utils/path_text.h"

namespace fs = std::filesystem;

namespace tessera {

std::string debug_image_name(const std::string& name) {
    // Local time through Qt: localtime_r is POSIX only.
    const std::string stamp =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd_HHmmss_zzz")).toStdString();
    return name + "_" + stamp + ".png";
}

void prepare_debug_dir(const std::string& directory) {
    const fs::path native = path_from_utf8(directory);
    std::error_code error;
    fs::create_directories(native, error);
    if (error) {
        console_line("[警告] 无法创建调试图像目录 " + directory + ": " + error.message());
        return;
    }
    long long bytes = 0;
    long long files = 0;
    for (fs::directory_iterator it(native, error), end; !error && it != end; it.increment(error)) {
        std::error_code size_error;
        const auto size = it->file_size(size_error);
        if (!size_error)
            bytes += static_cast<long long>(size);
        ++files;
    }
    if (bytes > DEBUG_DIR_WARN_BYTES || files > DEBUG_DIR_WARN_FILES) {
        console_line("[警告] 调试图像目录 " + utf8_from_path(fs::absolute(native, error)) +
                     " 已有 " + std::to_string(files) + " 个文件 (" + fixed(bytes / 1048576.0, 1) +
                     " MB)，程序不会自动清理，可手动删除其中的文件");
    }
}

std::string save_debug_image(const std::string& directory, const cv::Mat& image,
                             const std::string& name) {
    const std::string path =
        utf8_from_path(path_from_utf8(directory) / path_from_utf8(debug_image_name(name)));
    if (image.empty()) {
        console_line("  [警告] 图像为空，未保存: " + path);
        return {};
    }
    std::error_code dir_error;  // the user may have deleted the folder meanwhile
    fs::create_directories(path_from_utf8(directory), dir_error);
    if (const Result<void> written = write_image_file(path, image); !written) {
        console_line("  [警告] 保存图像失败: " + path + " (" + written.error() + ")");
        return {};
    }
    console_line("  [调试] 保存图像: " + path);
    return path;
}

}  // namespace tessera
