#pragma once

#include <opencv2/core.hpp>
#include <optional>
#include <vector>

#include "core/automation/reference_layout.h"

namespace tessera {

class GameWindowCapture;
class RunContext;

// Frames that show what the last key press changed. A real game needs a
// frame or more to show what a key did, and may redraw the screen in parts:
// after a key, look until the watched area has changed and then it and the
// steady areas have held still for one step, for at most SETTLE_LIMIT; the
// last frame is used either way.
class SettledCapture {
  public:
    static constexpr double SETTLE_LIMIT = 1.0;
    static constexpr double SETTLE_STEP = 0.02;

    SettledCapture(GameWindowCapture& capture, RunContext& run, Region watched,
                   std::vector<Region> steady = {});

    // A key was sent: the next capture waits for the screen to show its effect.
    void key_sent() { key_pending_ = true; }
    // Takes the screen as it is now as the one the coming keys change, for a
    // capture that follows keys sent without a capture before them.
    void mark_before();
    // Forgets the last frame: the next capture takes the screen as it is.
    void reset();

    // A settled frame; absent when the capture failed, and `stopped` when a
    // stop came while waiting for the screen to settle.
    std::optional<cv::Mat> capture(bool& stopped);

  private:
    struct View {
        cv::Mat watched;
        std::vector<cv::Mat> steady;
    };
    View _view(const cv::Mat& frame) const;

    GameWindowCapture& capture_;
    RunContext& run_;
    Region watched_;
    std::vector<Region> steady_;
    cv::Mat before_key_;  // watched area of the frame the last key acted on
    bool key_pending_ = false;
};

}  // namespace tessera
