#pragma once

#include <opencv2/core.hpp>
#include <string>

#include "core/utils/result.h"

namespace tessera {

// Encodes `image` in memory in the format of the path's extension (".png",
// ".jpg") and writes it through the atomic writer, so a full disk fails here
// instead of leaving a cut picture; never throws.
Result<void> write_image_file(const std::string& path, const cv::Mat& image);

// Reads a picture file (UTF-8 path) and decodes it in memory with
// cv::imdecode `flags`: cv::imread opens narrow paths in the ANSI code page
// on Windows. An empty image when the file is missing, unreadable, larger
// than a picture of ours can be, or not a picture; never throws.
cv::Mat read_image_file(const std::string& path, int flags);

}  // namespace tessera
