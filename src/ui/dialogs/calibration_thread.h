#pragma once

#include <memory>

#include "core/calibration/icon_calibrator.h"
#include "ui/run_thread.h"

namespace tessera {

// One calibration shot, so that the countdown never blocks the window.
// result() is whole once finished_signal has come; a failed cut is a failed
// outcome with the cut's message, a cancelled one a stopped outcome.
class CalibrationThread : public RunThread {
    Q_OBJECT
  public:
    CalibrationThread(std::unique_ptr<IconCalibrator> calibrator, CalibratedIcon icon,
                      int countdown, QObject* parent = nullptr);

    CalibratedIcon icon() const { return icon_; }
    const IconCut& result() const { return result_; }
    void cancel() { calibrator_->cancel(); }

  signals:
    void countdown_signal(int seconds_left);

  protected:
    RunOutcome _run(const LogCallback& log) override;

  private:
    std::unique_ptr<IconCalibrator> calibrator_;
    CalibratedIcon icon_;
    int countdown_;
    IconCut result_ = IconCut::fail("尚未截取");
};

}  // namespace tessera
