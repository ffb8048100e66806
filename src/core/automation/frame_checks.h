#pragma once

#include <chrono>
#include <opencv2/core.hpp>
#include <optional>

// Checks of the frames a run looks at, for a capture that stopped reading
// the game mid-run: pictures that stay blank, or stay identical to the last
// bit while the run keeps sending keys. Pure: the caller gives each frame
// with its time and the number of keys sent so far.
namespace tessera {

// Nearly one colour throughout (8-bit BGR).
bool is_blank_frame(const cv::Mat& bgr);
// Blank and dark: "全黑" rather than "单一颜色".
bool is_dark_frame(const cv::Mat& bgr);

enum class FrameProblem {
    NONE,
    BLANK,   // blank for BLANK_SECONDS
    FROZEN,  // identical through FROZEN_KEYS keys and FROZEN_SECONDS
};

// A blank look alone proves nothing: the game fades to black when it loads
// or quits to the title. Only a picture that stays blank longer than any
// fade is a capture that reads nothing.
//
// "Frozen" is not told from one key that changed nothing: a key at the end
// of a list, or one the game ignores while it loads, legitimately leaves the
// screen as it was. A capture that stopped, though, gives the same pixels
// whatever is sent for as long as the run goes on. So a picture counts as
// frozen only when it stays identical to the last bit through FROZEN_KEYS
// keys and FROZEN_SECONDS: the runs never send that many keys for that long
// to a screen that stays still (a relic list ends at the first key that
// changes nothing, the merchant's list wraps round, and the game animates
// its title and loading screens), whereas a real change of a single pixel
// starts the count afresh. Only the first look after a key is compared: the
// count is of keys, and between two keys a run waits for a screen that holds
// still, which would cost a comparison of the whole picture at every look.
class FrameWatch {
  public:
    using Clock = std::chrono::steady_clock;
    static constexpr double BLANK_SECONDS = 10.0;
    static constexpr int FROZEN_KEYS = 10;
    static constexpr double FROZEN_SECONDS = 20.0;

    // One look: its picture, when it was taken, and how many keys the run
    // had sent by then.
    FrameProblem look(const cv::Mat& bgr, Clock::time_point taken, int keys_sent);

  private:
    std::optional<Clock::time_point> blank_since_;
    cv::Mat still_;  // the picture as it has stayed since still_since_
    Clock::time_point still_since_;
    int keys_at_still_ = 0;
    int keys_compared_ = 0;  // keys sent at the last comparison
};

}  // namespace tessera
