#include "core/utils/image_file.h"

#include <opencv2/imgcodecs.hpp>
#include <vector>

#include "core/utils/atomic_file.h"
#include "core/utils/json_file.h"
#include "core/utils/path_text.h"
#include "platform/utf8.h"

namespace tessera {
namespace {

// Far above the largest screenshot, and below what would hurt to load.
constexpr std::uintmax_t MAX_IMAGE_FILE_BYTES = 64u << 20;

}  // namespace

Result<void> write_image_file(const std::string& path, const cv::Mat& image) {
    if (image.empty()) {
        return Result<void>::fail("图像为空");
    }
    std::vector<uchar> bytes;
    try {
        const std::string extension = utf8_from_path(path_from_utf8(path).extension());
        if (!cv::imencode(extension.empty() ? ".png" : extension, image, bytes)) {
            return Result<void>::fail("图像编码失败");
        }
    } catch (const cv::Exception& error) {
        return Result<void>::fail("图像编码失败: " + platform::sanitize_utf8(error.what()));
    }
    return write_file_atomically(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

cv::Mat read_image_file(const std::string& path, int flags) {
    const Result<std::string> file = read_file_bounded(path, MAX_IMAGE_FILE_BYTES);
    if (!file) {
        return {};
    }
    try {
        const cv::Mat bytes(1, int(file->size()), CV_8U, const_cast<char*>(file->data()));
        return cv::imdecode(bytes, flags);
    } catch (const cv::Exception&) {
        return {};
    }
}

}  // namespace tessera
