#include "core/automation/settled_capture.h"

#include <opencv2/imgproc.hpp>

#include "core/automation/game_window_capture.h"
#include "core/run/run_context.h"

namespace tessera {
namespace {

cv::Mat shrunk(const cv::Mat& image) {
    cv::Mat small;
    if (!image.empty())
        cv::resize(image, small, cv::Size(), 0.5, 0.5, cv::INTER_AREA);
    return small;
}

// A changed digit is enough: a few pixels that moved by more than noise would.
bool differs(const cv::Mat& a, const cv::Mat& b) {
    if (a.size() != b.size() || a.type() != b.type())
        return true;
    if (a.empty())
        return false;
    cv::Mat difference;
    cv::absdiff(a, b, difference);
    cv::Mat grey;
    cv::cvtColor(difference, grey, cv::COLOR_BGR2GRAY);
    return cv::countNonZero(grey > 40) > 4;
}

bool differs(const std::vector<cv::Mat>& a, const std::vector<cv::Mat>& b) {
    if (a.size() != b.size())
        return true;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (differs(a[i], b[i]))
            return true;
    }
    return false;
}

}  // namespace

SettledCapture::SettledCapture(GameWindowCapture& capture, RunContext& run,
                               std::vector<Region> watched)
    : capture_(capture), run_(run), watched_(std::move(watched)) {}

SettledCapture::View SettledCapture::_view(const Frame& frame) const {
    View view;
    for (const Region& region : watched_)
        view.push_back(shrunk(frame.region(region)));
    return view;
}

void SettledCapture::mark_before() {
    if (const auto frame = capture_._capture_game_window())
        before_key_ = _view(*frame);
}

void SettledCapture::reset() {
    before_key_.clear();
    key_pending_ = false;
}

SettledFrame SettledCapture::capture() {
    SettledFrame look{capture_._capture_game_window(), true, false};
    if (!look.frame) {
        return look;
    }
    View view = _view(*look.frame);
    if (key_pending_ && before_key_.size() == view.size() && !view.empty()) {
        // The first area is the one a key is expected to change; the others
        // tell a key that changed only them (the same affixes on the next
        // relic, a favourite mark) from one that changed nothing.
        bool primary = differs(view[0], before_key_[0]);
        bool any = primary || differs(view, before_key_);
        int still_steps = 0;
        for (double waited = 0.0; waited + 1e-9 < SETTLE_LIMIT; waited += SETTLE_STEP) {
            // A stop is seen, but the look is finished (within the same
            // bound): a stopped run still counts what the screen shows it did.
            if (!look.stopped && !run_.wait(SETTLE_STEP))
                look.stopped = true;
            if (look.stopped)
                run_.desktop().wait(SETTLE_STEP);
            std::optional<Frame> next = capture_._capture_game_window();
            if (!next)
                break;
            View next_view = _view(*next);
            const bool still = !differs(next_view, view);
            still_steps = still ? still_steps + 1 : 0;
            look.frame = std::move(next);
            view = std::move(next_view);
            if ((primary && still) || (any && still_steps >= STILL_STEPS_OTHERS_ONLY))
                break;
            primary = primary || differs(view[0], before_key_[0]);
            any = any || primary || differs(view, before_key_);
        }
        look.moved = any;
    }
    key_pending_ = false;
    before_key_ = view;
    return look;
}

}  // namespace tessera
