#pragma once

#include <opencv2/core.hpp>
#include <string>

namespace tessera {

// Encodes `image` in memory in the format of the path's extension (".png",
// ".jpg") and writes it through the atomic writer, so a full disk fails here
// instead of leaving a cut picture. Returns an error text, empty on success;
// never throws.
std::string write_image_file(const std::string& path, const cv::Mat& image);

}  // namespace tessera
