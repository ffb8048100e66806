#include "core/utils/image_file.h"

#include <filesystem>
#include <opencv2/imgcodecs.hpp>
#include <vector>

#include "core/utils/atomic_file.h"
#include "platform/utf8.h"

namespace tessera {

std::string write_image_file(const std::string& path, const cv::Mat& image) {
    if (image.empty()) {
        return "图像为空";
    }
    std::vector<uchar> bytes;
    try {
        const std::string extension = std::filesystem::path(path).extension().string();
        if (!cv::imencode(extension.empty() ? ".png" : extension, image, bytes)) {
            return "图像编码失败";
        }
    } catch (const cv::Exception& error) {
        return "图像编码失败: " + platform::sanitize_utf8(error.what());
    }
    return write_file_atomically(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

}  // namespace tessera
