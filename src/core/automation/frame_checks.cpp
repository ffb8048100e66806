#include "core/automation/frame_checks.h"

#include <cstring>

#include "platform/capture_choice.h"

namespace tessera {
namespace {

bool identical(const cv::Mat& a, const cv::Mat& b) {
    if (a.size() != b.size() || a.type() != b.type())
        return false;
    if (a.data == b.data)
        return true;
    const std::size_t row_bytes = a.cols * a.elemSize();
    for (int y = 0; y < a.rows; ++y) {
        if (std::memcmp(a.ptr(y), b.ptr(y), row_bytes) != 0)
            return false;
    }
    return true;
}

double seconds_between(FrameWatch::Clock::time_point from, FrameWatch::Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

}  // namespace

bool is_blank_frame(const cv::Mat& bgr) {
    return bgr.empty() || platform::is_blank_picture(bgr.data, bgr.cols, bgr.rows, bgr.step[0],
                                                     static_cast<int>(bgr.elemSize()));
}

bool is_dark_frame(const cv::Mat& bgr) {
    return is_blank_frame(bgr) &&
           (bgr.empty() ||
            platform::mean_brightness(bgr.data, bgr.cols, bgr.rows, bgr.step[0],
                                      static_cast<int>(bgr.elemSize())) < platform::DARK_MEAN);
}

FrameProblem FrameWatch::look(const cv::Mat& bgr, Clock::time_point taken, int keys_sent) {
    if (is_blank_frame(bgr)) {
        if (!blank_since_)
            blank_since_ = taken;
        // A blank picture is judged as blank only; it is not a frozen one.
        still_.release();
        return seconds_between(*blank_since_, taken) >= BLANK_SECONDS ? FrameProblem::BLANK
                                                                      : FrameProblem::NONE;
    }
    blank_since_.reset();
    if (!still_.empty() && keys_sent == keys_compared_)
        return FrameProblem::NONE;
    keys_compared_ = keys_sent;
    if (still_.empty() || !identical(bgr, still_)) {
        still_ = bgr;
        still_since_ = taken;
        keys_at_still_ = keys_sent;
        return FrameProblem::NONE;
    }
    return keys_sent - keys_at_still_ >= FROZEN_KEYS &&
                   seconds_between(still_since_, taken) >= FROZEN_SECONDS
               ? FrameProblem::FROZEN
               : FrameProblem::NONE;
}

}  // namespace tessera
