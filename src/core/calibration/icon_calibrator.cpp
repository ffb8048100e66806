#include "core/calibration/icon_calibrator.h"

#include "core/relic_detector/relic_detector.h"
#include "core/run/game_session.h"
#include "core/run/run_skeleton.h"

namespace tessera {

IconCalibrator::IconCalibrator(platform::Desktop& desktop, ScreenTextReader reader,
                               double brightness_threshold)
    : run_(desktop, nullptr, running_),
      reader_(std::move(reader)),
      brightness_threshold_(brightness_threshold) {
    // A cancel that comes before the shot starts is kept.
    run_.arm();
}

IconCut IconCalibrator::capture(CalibratedIcon icon, int countdown,
                                const std::function<void(int)>& tick) {
    GameSession session(run_);
    std::optional<IconCut> cut;
    RunPlan plan;
    plan.no_window_hint = "请先启动游戏（窗口标题含 NIGHTREIGN）";
    plan.error_prefix = "截取失败";
    plan.start_wait_seconds = countdown;
    plan.countdown = tick;
    run_skeleton(run_, session, plan, {{}, {}, [&] { cut = _cut(session, icon); }, {}});
    if (cut)
        return *cut;
    const RunOutcome outcome = run_.outcome();
    if (!outcome.failed())
        return IconCut::fail("已取消截取");
    if (outcome.reason == "未找到游戏窗口")
        return IconCut::fail(outcome.reason + "：" + plan.no_window_hint);
    return IconCut::fail(outcome.reason);
}

IconCut IconCalibrator::_cut(GameSession& session, CalibratedIcon icon) const {
    // Only the game's own picture holds an icon worth keeping.
    const auto frame = session.look();
    if (!frame)
        return IconCut::fail("截取游戏画面失败：请确认游戏窗口没有最小化");
    if (icon == CalibratedIcon::RELIC_GOODS)
        return cut_merchant_icon(*frame, reader_);
    // The calibration's own detector: the page's belongs to the cleaning run.
    RelicDetector detector;
    detector.set_brightness_threshold(brightness_threshold_);
    return cut_tile_icon(*frame, icon, reader_, detector);
}

}  // namespace tessera
