#include "core/automation/settled_capture.h"

#include <opencv2/imgproc.hpp>

#include "core/automation/game_window_capture.h"
#include "core/run/run_context.h"

namespace tessera {
namespace {

cv::Mat shrunk(const cv::Mat& image) {
    cv::Mat small;
    cv::resize(image, small, cv::Size(), 0.5, 0.5, cv::INTER_AREA);
    return small;
}

// A changed digit is enough: a few pixels that moved by more than noise would.
bool differs(const cv::Mat& a, const cv::Mat& b) {
    if (a.size() != b.size() || a.type() != b.type())
        return true;
    cv::Mat difference;
    cv::absdiff(a, b, difference);
    cv::Mat grey;
    cv::cvtColor(difference, grey, cv::COLOR_BGR2GRAY);
    return cv::countNonZero(grey > 40) > 4;
}

}  // namespace

SettledCapture::SettledCapture(GameWindowCapture& capture, RunContext& run, Region watched,
                               std::vector<Region> steady)
    : capture_(capture), run_(run), watched_(watched), steady_(std::move(steady)) {}

SettledCapture::View SettledCapture::_view(const cv::Mat& frame) const {
    View view{shrunk(capture_.region_of(frame, watched_)), {}};
    for (const Region& region : steady_)
        view.steady.push_back(shrunk(capture_.region_of(frame, region)));
    return view;
}

void SettledCapture::mark_before() {
    if (const auto frame = capture_._capture_game_window())
        before_key_ = _view(*frame).watched;
}

void SettledCapture::reset() {
    before_key_.release();
    key_pending_ = false;
}

std::optional<cv::Mat> SettledCapture::capture(bool& stopped) {
    std::optional<cv::Mat> frame = capture_._capture_game_window();
    if (!frame) {
        return frame;
    }
    View view = _view(*frame);
    if (key_pending_ && !before_key_.empty()) {
        bool changed = differs(view.watched, before_key_);
        for (double waited = 0.0; waited + 1e-9 < SETTLE_LIMIT; waited += SETTLE_STEP) {
            if (!run_.wait(SETTLE_STEP)) {
                stopped = true;
                return std::nullopt;
            }
            std::optional<cv::Mat> next = capture_._capture_game_window();
            if (!next)
                break;
            View next_view = _view(*next);
            bool still = !differs(next_view.watched, view.watched);
            for (std::size_t i = 0; still && i < next_view.steady.size(); ++i)
                still = !differs(next_view.steady[i], view.steady[i]);
            frame = std::move(next);
            view = std::move(next_view);
            if (changed && still)
                break;
            changed = changed || differs(view.watched, before_key_);
        }
    }
    key_pending_ = false;
    before_key_ = view.watched;
    return frame;
}

}  // namespace tessera
