#pragma once

#include <QThread>
#include <memory>

#include "core/calibration/icon_calibrator.h"

namespace tessera {

// One calibration shot on a thread of its own, so that the countdown never
// blocks the window. finished_signal comes last; result() is whole from then.
class CalibrationThread : public QThread {
    Q_OBJECT
  public:
    CalibrationThread(std::unique_ptr<IconCalibrator> calibrator, CalibratedIcon icon,
                      int countdown, QObject* parent = nullptr);

    CalibratedIcon icon() const { return icon_; }
    const IconCut& result() const { return result_; }
    void cancel() { calibrator_->cancel(); }

  signals:
    void countdown_signal(int seconds_left);
    void finished_signal();

  protected:
    void run() override;

  private:
    std::unique_ptr<IconCalibrator> calibrator_;
    CalibratedIcon icon_;
    int countdown_;
    IconCut result_;
};

}  // namespace tessera
