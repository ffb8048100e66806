#pragma once

#include <QString>
#include <QThread>
#include <functional>
#include <string>

#include "core/run/run_context.h"
#include "core/run/run_outcome.h"

namespace tessera {

// One run on a thread of its own: cleaning, shopping or a calibration shot.
// It reaches the page only through its signals, delivered queued in the order
// emitted; finished_signal is last, and outcome() is whole from then on. An
// error that escapes the run becomes a failed outcome with its log line.
class RunThread : public QThread {
    Q_OBJECT
  public:
    const RunOutcome& outcome() const { return outcome_; }

  signals:
    void log_signal(const QString& message, const QString& level);
    void finished_signal();

  protected:
    // `error_prefix` opens the log line of an escaped error ("清理过程出错").
    RunThread(std::string error_prefix, QObject* parent);
    // The run itself, on this thread; returns how it ended.
    virtual RunOutcome _run(const LogCallback& log) = 0;
    void run() final;

  private:
    std::string error_prefix_;
    RunOutcome outcome_;
};

}  // namespace tessera
