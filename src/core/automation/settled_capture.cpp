#include "core/automation/settled_capture.h"

#include <chrono>
#include <opencv2/imgproc.hpp>

#include "core/run/game_session.h"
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

SettledCapture::SettledCapture(GameSession& session, RunContext& run, std::vector<Region> watched)
    : session_(session), run_(run), watched_(std::move(watched)) {}

SettledCapture::View SettledCapture::_view(const Frame& frame) const {
    View view;
    for (const Region& region : watched_)
        view.push_back(shrunk(frame.region(region)));
    return view;
}

SettledCapture::View SettledCapture::_view(const std::vector<cv::Mat>& regions) const {
    View view;
    for (const cv::Mat& region : regions)
        view.push_back(shrunk(region));
    return view;
}

KeySend SettledCapture::press(const std::string& key) {
    const KeySend sent = session_.press_key(key);
    if (sent != KeySend::NOT_SENT)
        key_pending_ = true;
    return sent;
}

void SettledCapture::mark_before() {
    if (const auto frame = session_.look()) {
        before_key_ = _view(*frame);
        before_size_ = frame->pixels.size();
    }
}

void SettledCapture::reset() {
    before_key_.clear();
    before_size_ = {};
    key_pending_ = false;
}

// A stop is seen, but the look is finished (within the same bound): a
// stopped run still counts what the screen shows it did.
void SettledCapture::_step(SettledFrame& look, double seconds, double& waited) {
    if (!look.stopped && !run_.wait(seconds))
        look.stopped = true;
    if (look.stopped)
        run_.desktop().wait(seconds);
    waited += seconds;
}

std::optional<SettledCapture::Change> SettledCapture::_await_change(SettledFrame& look,
                                                                    double& waited) {
    for (;;) {
        auto regions = session_.glance(watched_);
        if (!regions)
            return std::nullopt;
        View view = _view(*regions);
        if (differs(view, before_key_))
            return Change{std::move(*regions), std::move(view)};
        if (waited + 1e-9 >= SETTLE_LIMIT)
            return std::nullopt;
        _step(look, GLANCE_STEP, waited);
    }
}

void SettledCapture::_frame_after(SettledFrame& look, const Change& change, double& waited) {
    double spent = 0.0;
    if (change_work_ && !look.stopped) {
        const auto start = std::chrono::steady_clock::now();
        change_work_(change.areas);
        spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        waited += spent;
    }
    if (spent < FRAME_STEP)
        _step(look, FRAME_STEP - spent, waited);
}

bool SettledCapture::_look_again(SettledFrame& look, View& view, int& still_steps, double& waited) {
    _step(look, FRAME_STEP, waited);
    std::optional<Frame> next = session_.look();
    if (!next)
        return false;
    // A view of another size differs: a resize is never still.
    View next_view = _view(*next);
    still_steps = differs(next_view, view) ? 0 : still_steps + 1;
    look.frame = std::move(next);
    view = std::move(next_view);
    return true;
}

void SettledCapture::_hold_still(SettledFrame& look, View& view, int steps) {
    int still_steps = 0;
    for (double waited = 0.0; waited + 1e-9 < SETTLE_LIMIT && still_steps < steps;) {
        if (!_look_again(look, view, still_steps, waited))
            return;
    }
}

void SettledCapture::_settle(SettledFrame& look, View& view, const std::optional<View>& previous,
                             double& waited) {
    // The first area is the one a key is expected to change; the others
    // tell a key that changed only them (the same affixes on the next
    // relic, a favourite mark) from one that changed nothing.
    bool primary = previous && differs((*previous)[0], before_key_[0]);
    bool any = primary || (previous && differs(*previous, before_key_));
    int still_steps = previous && !differs(view, *previous) ? 1 : 0;
    for (;;) {
        if (look.frame->pixels.size() != before_size_) {
            look.resized = true;
            _hold_still(look, view, RESIZED_STILL_STEPS);
            look.moved = true;
            return;
        }
        primary = primary || differs(view[0], before_key_[0]);
        any = any || primary || differs(view, before_key_);
        if ((primary && still_steps >= 1) || (any && still_steps >= STILL_STEPS_OTHERS_ONLY) ||
            waited + 1e-9 >= SETTLE_LIMIT) {
            break;
        }
        // A resize shows in the next round.
        if (!_look_again(look, view, still_steps, waited))
            break;
    }
    look.moved = any;
}

SettledFrame SettledCapture::capture() {
    SettledFrame look;
    double waited = 0.0;
    const bool compare = key_pending_ && !before_key_.empty();
    // Only the watched areas are read until the key shows; the look whole
    // comes a frame after the first change, so that the two can be compared.
    const std::optional<Change> changed = compare ? _await_change(look, waited) : std::nullopt;
    if (changed)
        _frame_after(look, *changed, waited);
    look.frame = session_.look();
    if (!look.frame)
        return look;
    View view = _view(*look.frame);
    if (compare)
        _settle(look, view, changed ? std::optional<View>(changed->view) : std::nullopt, waited);
    key_pending_ = false;
    before_key_ = view;
    before_size_ = look.frame->pixels.size();
    return look;
}

}  // namespace tessera
