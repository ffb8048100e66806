#pragma once

#include <functional>
#include <opencv2/core.hpp>
#include <optional>
#include <string>
#include <vector>

#include "core/automation/frame.h"
#include "core/run/game_session.h"

namespace tessera {

class RunContext;

// One look at the screen after the keys sent since the last look.
struct SettledFrame {
    std::optional<Frame> frame;  // absent when the capture failed
    // The screen changed since the frame the keys acted on; true as well when
    // no key was sent or there was no frame before, as there is nothing to
    // compare with.
    bool moved = true;
    bool stopped = false;  // a stop came while waiting for the screen to settle
    // The game's picture changed size since the frame the keys acted on: the
    // look is one the screen held still in for RESIZED_STILL_STEPS, and whether
    // the key took effect cannot be told from the pixels.
    bool resized = false;
};

// Frames that show what the last key press changed. A real game needs a
// frame or more to show what a key did, and may redraw the screen in parts.
// After a key only the watched areas are glanced at, every GLANCE_STEP, until
// one of them differs from the frame the key acted on; then the screen is
// looked at whole a game frame later, and again a frame after each look
// until the watched areas show the same in two looks a frame apart (a screen
// still being drawn differs between the two), or for a few frames when only
// areas other than the first changed. All of it within SETTLE_LIMIT; the
// last look is used either way. A picture that changed size meanwhile (the
// player resized the window) cannot be compared with the one before: the
// look then waits until the screen has held still long enough for a key
// still on its way to show. Whether the screen changed at all tells a key
// that took effect from one that did not: two relics with the same affixes
// still differ in where the cursor stands.
class SettledCapture {
  public:
    static constexpr double SETTLE_LIMIT = 1.0;
    // Between two glances while the key's answer is awaited.
    static constexpr double GLANCE_STEP = 0.004;
    // One frame of a game at 60 frames a second: between two looks that must
    // agree for the screen to count as still.
    static constexpr double FRAME_STEP = 1.0 / 60;
    // Looks a screen must hold still when only areas other than the first
    // changed, since the first one's change may still be on its way.
    static constexpr int STILL_STEPS_OTHERS_ONLY = 3;
    // Looks a resized screen must hold still: longer than a game's input lag.
    static constexpr int RESIZED_STILL_STEPS = 15;

    // Work for the game frame between a key's first visible answer and the
    // look that confirms it, given the watched areas as they first changed
    // (at the session's scale); the look waits only what is left of the frame.
    using ChangeWork = std::function<void(const std::vector<cv::Mat>& areas)>;

    SettledCapture(GameSession& session, RunContext& run, std::vector<Region> watched);

    // Empty: none.
    void set_change_work(ChangeWork work) { change_work_ = std::move(work); }

    // Sends a key through the game session; once it went out, the next
    // capture waits for the screen to show its effect.
    KeySend press(const std::string& key);
    // The next capture waits for a change that keys sent earlier are still
    // to show.
    void key_sent() { key_pending_ = true; }
    // Takes the screen as it is now as the one the coming keys change, for a
    // capture that follows keys sent without a capture before them.
    void mark_before();
    // Forgets the last frame: the next capture takes the screen as it is.
    void reset();

    SettledFrame capture();

  private:
    using View = std::vector<cv::Mat>;
    struct Change {
        std::vector<cv::Mat> areas;  // as glanced
        View view;
    };
    View _view(const Frame& frame) const;
    View _view(const std::vector<cv::Mat>& regions) const;
    // One wait of `seconds`, counted into `waited`.
    void _step(SettledFrame& look, double seconds, double& waited);
    // Glances until a watched area differs from the frame the key acted on;
    // the glance that differed, or absent when none did within the bound or
    // a glance failed.
    std::optional<Change> _await_change(SettledFrame& look, double& waited);
    // Waits the game frame after a change, doing the change work in it.
    void _frame_after(SettledFrame& look, const Change& change, double& waited);
    // From the look in `look` (its view `view`) and, when there was one, the
    // view a frame before it: looks a frame apart until the screen has held
    // still (or the bound), and tells whether it moved.
    void _settle(SettledFrame& look, View& view, const std::optional<View>& previous,
                 double& waited);
    // One look a game frame after the last: it becomes `look` and `view`,
    // and `still_steps` counts the looks in a row that showed the same.
    // False when the look failed.
    bool _look_again(SettledFrame& look, View& view, int& still_steps, double& waited);
    // Looks until the screen has held still for `steps` looks (or the bound).
    void _hold_still(SettledFrame& look, View& view, int steps);

    GameSession& session_;
    RunContext& run_;
    std::vector<Region> watched_;
    ChangeWork change_work_;
    View before_key_;  // of the frame the last key acted on
    cv::Size before_size_;
    bool key_pending_ = false;
};

// Change work for a stretch of a run (a walk over relics), and none after it.
class ChangeWorkScope {
  public:
    ChangeWorkScope(SettledCapture& settled, SettledCapture::ChangeWork work) : settled_(settled) {
        settled_.set_change_work(std::move(work));
    }
    ~ChangeWorkScope() { settled_.set_change_work({}); }
    ChangeWorkScope(const ChangeWorkScope&) = delete;
    ChangeWorkScope& operator=(const ChangeWorkScope&) = delete;

  private:
    SettledCapture& settled_;
};

}  // namespace tessera
