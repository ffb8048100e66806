#include "ui/dialogs/calibration_thread.h"

namespace tessera {

CalibrationThread::CalibrationThread(std::unique_ptr<IconCalibrator> calibrator,
                                     CalibratedIcon icon, int countdown, QObject* parent)
    : RunThread("截取失败", parent), calibrator_(std::move(calibrator)), icon_(icon),
      countdown_(countdown) {}

RunOutcome CalibrationThread::_run(const LogCallback&) {
    result_ =
        calibrator_->capture(icon_, countdown_, [this](int left) { emit countdown_signal(left); });
    if (result_)
        return {};
    if (calibrator_->cancelled())
        return {RunOutcome::Kind::STOPPED, {}};
    return {RunOutcome::Kind::FAILED, result_.error()};
}

}  // namespace tessera
