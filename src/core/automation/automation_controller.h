#pragma once

#include <opencv2/core.hpp>
#include <optional>
#include <string>

namespace tessera {

// Key presses and pointer moves with the waits the callers name, on the
// process-wide desktop (platform/desktop.h).
class AutomationController {
  public:
    // One press and release, then `duration` seconds of waiting.
    static void press_key(const std::string& key, double duration = 0.1);
    static void move_mouse(int x, int y);
    // Pointer move, 0.1 s, left click. Only "left" exists.
    static void click(int x, int y, const std::string& button = "left");
    // The whole screen as an 8-bit BGR image, or absent when it cannot be read.
    static std::optional<cv::Mat> screenshot();
    // A pause between inputs (recorded rather than slept by test doubles).
    static void sleep(double seconds);
};

}  // namespace tessera
