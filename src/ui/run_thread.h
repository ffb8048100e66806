#pragma once

#include <QString>
#include <QThread>
#include <functional>
#include <string>

#include "core/run/run_context.h"
#include "core/run/run_outcome.h"
#include "core/run/run_progress.h"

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
    // Where the run stands, the pauses for the game window included.
    void progress_signal(const tessera::RunProgress& progress);
    void finished_signal();

  protected:
    // `error_prefix` opens the log line of an escaped error ("清理过程出错").
    RunThread(std::string error_prefix, QObject* parent);
    // The run itself, on this thread; returns how it ended.
    virtual RunOutcome _run(const LogCallback& log) = 0;
    void run() final;
    // Reports `context`'s progress through progress_signal while `body`
    // runs, then `after` (on this thread, for counters read alongside).
    template <typename Body>
    void _with_progress(RunContext& context, Body body, std::function<void()> after = {}) {
        context.set_progress_callback([this, after](const RunProgress& progress) {
            emit progress_signal(progress);
            if (after)
                after();
        });
        body();
        context.set_progress_callback({});
    }

  private:
    std::string error_prefix_;
    RunOutcome outcome_;
};

}  // namespace tessera

Q_DECLARE_METATYPE(tessera::RunProgress)
