#include "core/calibration/icon_calibrator.h"

#include "core/relic_detector/relic_detector.h"
#include "core/run/game_session.h"

namespace tessera {

IconCalibrator::IconCalibrator(platform::Desktop& desktop, ScreenTextReader reader,
                               double brightness_threshold)
    : run_(desktop, nullptr, running_),
      reader_(std::move(reader)),
      brightness_threshold_(brightness_threshold) {}

IconCut IconCalibrator::capture(CalibratedIcon icon, int countdown,
                                const std::function<void(int)>& tick) {
    for (int left = countdown; left > 0; --left) {
        if (tick)
            tick(left);
        if (!run_.wait(1.0))
            return {{}, "已取消截取"};
    }
    if (!run_.is_running())
        return {{}, "已取消截取"};
    GameSession session(run_);
    // Only the game's own picture holds an icon worth keeping.
    if (!session.open())
        return {{}, "未找到游戏窗口：请先启动游戏（窗口标题含 NIGHTREIGN）"};
    const auto frame = session.look();
    if (!frame)
        return {{}, "截取游戏画面失败：请确认游戏窗口没有最小化"};
    if (icon == CalibratedIcon::RELIC_GOODS)
        return cut_merchant_icon(*frame, reader_);
    // The calibration's own detector: the page's belongs to the cleaning run.
    RelicDetector detector;
    detector.set_brightness_threshold(brightness_threshold_);
    return cut_tile_icon(*frame, icon, reader_, detector);
}

}  // namespace tessera
