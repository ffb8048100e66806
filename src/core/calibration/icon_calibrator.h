#pragma once

#include <atomic>
#include <functional>

#include "core/calibration/icon_cut.h"
#include "core/run/game_session.h"
#include "core/run/run_context.h"
#include "platform/desktop.h"

namespace tessera {

// One calibration shot, run as every run is: the game window found, a
// countdown for the player to switch to it, then one frame of the window,
// from which the icon is cut. It only captures and never sends a key. Build one per shot; cancel()
// may come from any thread and is seen within 0.1 s.
class IconCalibrator {
  public:
    static constexpr int COUNTDOWN_SECONDS = 3;

    // `brightness_threshold` is the detector's (the "brightness_threshold" setting).
    IconCalibrator(platform::Desktop& desktop, ScreenTextReader reader,
                   double brightness_threshold);

    // Counts `countdown` seconds down, telling `tick` how many are left at
    // each, then captures and cuts `icon`. Runs on the calling thread and
    // never throws: an error is the cut's message.
    IconCut capture(CalibratedIcon icon, int countdown,
                    const std::function<void(int seconds_left)>& tick = {});
    void cancel() { run_.request_stop(); }
    bool cancelled() const { return run_.stop_requested(); }

  private:
    IconCut _cut(GameSession& session, CalibratedIcon icon) const;

    std::atomic<bool> running_{false};
    RunContext run_;
    ScreenTextReader reader_;
    double brightness_threshold_;
};

}  // namespace tessera
