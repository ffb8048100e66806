#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QTimer>

#include "core/run/run_outcome.h"
#include "ui/widgets/card_widget.h"

class QLabel;
class QProgressBar;

namespace tessera {

// A run page's line of where its run stands: the state (等待中, 运行中,
// 已暂停：游戏不在前台, 正在停止, 已结束 with the outcome), relic n of N with a
// bar once N is known, the time taken and, from the pace so far, the time
// left, and the run's counters.
class RunStatusStrip : public CardWidget {
    Q_OBJECT
  public:
    enum class State { WAITING, RUNNING, PAUSED, STOPPING, ENDED };

    explicit RunStatusStrip(QWidget* parent = nullptr);

    void run_started();
    // `what` of `done`, out of `total` when that is above 0 ("遗物 3 / 40").
    void set_progress(const QString& what, int done, int total);
    void set_paused(bool paused);
    void set_counters(const QString& text);
    void stop_requested();
    void run_ended(const RunOutcome& outcome);

    State state() const { return state_; }
    QString state_text() const;
    QString progress_text() const;
    QString time_text() const;
    QProgressBar* progress_bar() const { return bar_; }

  signals:
    void state_changed(tessera::RunStatusStrip::State state);

  private:
    void _set_state(State state);
    void _show_time();

    State state_ = State::WAITING;
    RunOutcome outcome_;
    int done_ = 0;
    int total_ = 0;
    QElapsedTimer clock_;
    qint64 ended_after_ms_ = 0;
    QTimer tick_;
    QLabel* state_label_;
    QLabel* progress_label_;
    QProgressBar* bar_;
    QLabel* time_label_;
    QLabel* counters_label_;
};

// "1:05", "12:30", "1:02:03".
QString format_duration(qint64 seconds);

}  // namespace tessera
