#pragma once

#include <opencv2/core.hpp>
#include <string>

// Region images written for diagnosis into a folder of the working directory.
// The folder is never emptied by the program, so its size is reported at
// start-up once it gets large.
namespace tessera {

// "{name}_{YYYYmmdd}_{HHMMSS}_{mmm}.png" for the local time now.
std::string debug_image_name(const std::string& name);

// Creates `directory` if needed; prints a warning when it already holds more
// than the limits below. Never throws.
void prepare_debug_dir(const std::string& directory);

// Writes `image` as PNG into `directory`; returns the path, or empty when it
// could not be written (with a console warning).
std::string save_debug_image(const std::string& directory, const cv::Mat& image,
                             const std::string& name);

inline constexpr long long DEBUG_DIR_WARN_BYTES = 200LL * 1024 * 1024;
inline constexpr long long DEBUG_DIR_WARN_FILES = 5000;

}  // namespace tessera
