#include "ui/dialogs/calibration_thread.h"

#include <exception>

namespace tessera {

CalibrationThread::CalibrationThread(std::unique_ptr<IconCalibrator> calibrator,
                                     CalibratedIcon icon, int countdown, QObject* parent)
    : QThread(parent), calibrator_(std::move(calibrator)), icon_(icon), countdown_(countdown) {}

void CalibrationThread::run() {
    try {
        result_ = calibrator_->capture(icon_, countdown_,
                                       [this](int left) { emit countdown_signal(left); });
    } catch (const std::exception& error) {
        result_ = {{}, std::string("截取失败: ") + error.what()};
    }
    emit finished_signal();
}

}  // namespace tessera
